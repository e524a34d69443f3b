// ScaledPartIdent: what identifies one size variant of a part across models and files.
#pragma once

// Texts are owned copies (strdup) or null.
struct ScaledPartIdent {
    int model_key = 0;
    int id = 0;        // the scaled part's id in the file it was read from
    int mirrored = 0;  // 1 for the variant of a mirrored twin part
    char* part_name = nullptr;
    double size = 0;
    int gradingsystem = 0;
    char* reference = nullptr;  // the model's reference text

    ScaledPartIdent() = default;
    ScaledPartIdent(const ScaledPartIdent& other);
    ScaledPartIdent& operator=(const ScaledPartIdent& other);
    ~ScaledPartIdent();

    // Frees the old text and keeps a copy of text (null stays null).
    void setPartName(const char* text);
    void setReference(const char* text);
};

// Whether two idents name the same variant. With both part names known, by model (the references
// when both have one, else the keys), part name, size within 1e-6, grading system and mirroring;
// otherwise by key, id and mirroring alone.
bool identsMatch(const ScaledPartIdent& a, const ScaledPartIdent& b);

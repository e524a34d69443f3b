#include "tools/dxf2xml/dxf_entities.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "tools/dxf2xml/dxf_xml.h"

namespace {

using ExtraWriter = void (*)(xmlNodePtr element, const DxfEntity& entity, DxfTextDecoder& text);

struct EntityKind {
    const char* type;
    DxfAttributeRules attributes;
    ExtraWriter extra = nullptr;
};

const double kPi = 3.141592653589793;

// The value of code, or fallback when the drawing gives none or no number.
void writeNumberOr(xmlNodePtr element, const char* name, const std::vector<DxfPair>& pairs, int code,
                   double fallback) {
    const std::string* value = findDxfValue(pairs, code);
    if (!value || !setDxfNumber(element, name, *value, code)) {
        setDxfReal(element, name, fallback);
    }
}

// A point element whose every coordinate is written, 0 where the drawing gives none.
xmlNodePtr writePoint(xmlNodePtr parent, const char* name, const std::vector<DxfPair>& pairs,
                      const DxfAttributeRules& rules) {
    xmlNodePtr point = addDxfElement(parent, name);
    for (const DxfAttributeRule& rule : rules) {
        writeNumberOr(point, rule.name, pairs, rule.code, 0);
    }
    return point;
}

const DxfAttributeRules kVertexRules = {{10, "x"}, {20, "y"}, {30, "z"}, {42, "bulge"}};

long integerOf(const std::string* value) {
    return value ? strtol(value->c_str(), nullptr, 10) : 0;
}

// The vertices of a lightweight polyline lie at its elevation (group 38).
void writeLwpolylineVertices(xmlNodePtr element, const DxfEntity& entity, DxfTextDecoder&) {
    const std::string* elevation = entity.record->find(38);
    for (std::vector<DxfPair> vertex : entity.record->runsFrom(10)) {
        vertex.push_back({30, elevation ? *elevation : "0"});
        writePoint(element, "vertex", vertex, kVertexRules);
    }
}

// The VERTEX records that follow a polyline. A polyface mesh's face records (flag 128 without 64)
// hold vertex numbers, not points, and are left out.
void writePolylineVertices(xmlNodePtr element, const DxfEntity& entity, DxfTextDecoder&) {
    for (const DxfRecord* vertex : entity.followers) {
        const long flags = integerOf(vertex->find(70));
        const bool faceRecord = (flags & 128) != 0 && (flags & 64) == 0;
        if (vertex->type == "VERTEX" && !faceRecord) {
            writePoint(element, "vertex", vertex->pairs, kVertexRules);
        }
    }
}

// The values of every pair of the code, in order.
std::vector<std::string> valuesOf(const DxfRecord& record, int code) {
    std::vector<std::string> values;
    for (const DxfPair& pair : record.pairs) {
        if (pair.code == code) {
            values.push_back(pair.value);
        }
    }
    return values;
}

// A spline is its control points with their weights (when there is one for each), its knots and its
// fit points: the curve is the readers' to evaluate, by knots and degree or through the fit points.
void writeSplineData(xmlNodePtr element, const DxfEntity& entity, DxfTextDecoder&) {
    const DxfRecord& record = *entity.record;
    const auto controls = record.runsFrom(10);
    const std::vector<std::string> weights = valuesOf(record, 41);
    setDxfText(element, "control-count", std::to_string(controls.size()));
    for (size_t i = 0; i < controls.size(); ++i) {
        xmlNodePtr control = writePoint(element, "control", controls[i], {{10, "x"}, {20, "y"}, {30, "z"}});
        if (weights.size() == controls.size()) {
            setDxfNumber(control, "weight", weights[i], 41);
        }
    }
    for (const std::string& knot : valuesOf(record, 40)) {
        setDxfNumber(addDxfElement(element, "knot"), "value", knot, 40);
    }
    for (const std::vector<DxfPair>& fit : record.runsFrom(11)) {
        writePoint(element, "fit", fit, {{11, "x"}, {21, "y"}, {31, "z"}});
    }
}

// The text comes in chunks of 250 characters (group 3) before its last part (group 1). The rotation
// follows the direction vector (11, 21) when the drawing gives one, else group 50.
void writeMtextStringAndRotation(xmlNodePtr element, const DxfEntity& entity, DxfTextDecoder& text) {
    std::string string;
    for (const DxfPair& pair : entity.record->pairs) {
        if (pair.code == 3) {
            string += pair.value;
        }
    }
    if (const std::string* last = entity.record->find(1)) {
        string += *last;
    }
    setDxfText(element, "string", text.decode(string));
    const std::string* directionX = entity.record->find(11);
    const std::string* directionY = entity.record->find(21);
    if (directionX && directionY) {
        const double x = strtod(directionX->c_str(), nullptr);
        const double y = strtod(directionY->c_str(), nullptr);
        setDxfReal(element, "rotation", std::atan2(y, x) * 180 / kPi);
    } else if (const std::string* rotation = entity.record->find(50)) {
        setDxfNumber(element, "rotation", *rotation, 50);
    }
}

const DxfAttributeRules kCentre = {{10, "center-x"}, {20, "center-y"}, {30, "center-z"}};
const DxfAttributeRules kPoint = {{10, "x"}, {20, "y"}, {30, "z"}};
const DxfAttributeRules kCorners = {{10, "x"},  {20, "y"},      {30, "z"},      {11, "x1"},
                                    {21, "y1"}, {31, "z1"},     {12, "x2"},     {22, "y2"},
                                    {32, "z2"}, {13, "x3", 12}, {23, "y3", 22}, {33, "z3", 32}};
const DxfAttributeRules kRayLike = {{10, "x"},           {20, "y"},           {30, "z"},
                                    {11, "direction-x"}, {21, "direction-y"}, {31, "direction-z"}};

DxfAttributeRules joined(DxfAttributeRules first, const DxfAttributeRules& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The kinds that the readers take apart. Angles of arcs, inserts and texts are in degrees, those of
// ellipses in radians, as in the drawing. A missing fourth corner of a face or solid is its third.
const std::vector<EntityKind>& entityKinds() {
    static const std::vector<EntityKind> kinds = {
        {"LINE", {{10, "x"}, {20, "y"}, {30, "z"}, {11, "x1"}, {21, "y1"}, {31, "z1"}}},
        {"POINT", kPoint},
        {"CIRCLE", joined(kCentre, {{40, "radius"}})},
        {"ARC", joined(kCentre, {{40, "radius"}, {50, "start-angle"}, {51, "end-angle"}})},
        {"ELLIPSE", joined(kCentre, {{11, "major-axis-dx"},
                                     {21, "major-axis-dy"},
                                     {31, "major-axis-dz"},
                                     {40, "axis-ratio"},
                                     {41, "start-angle"},
                                     {42, "end-angle"}})},
        {"LWPOLYLINE", {{70, "flags"}}, writeLwpolylineVertices},
        {"POLYLINE", {{70, "flags"}}, writePolylineVertices},
        {"SPLINE",
         {{70, "flags"},
          {71, "degree"},
          {12, "start-tangent-x"},
          {22, "start-tangent-y"},
          {32, "start-tangent-z"},
          {13, "end-tangent-x"},
          {23, "end-tangent-y"},
          {33, "end-tangent-z"}},
         writeSplineData},
        {"3DFACE", kCorners},
        {"SOLID", kCorners},
        {"XLINE", kRayLike},
        {"RAY", kRayLike},
        {"INSERT", joined({{2, "block-name"}}, joined(kPoint, {{41, "scale-x"},
                                                               {42, "scale-y"},
                                                               {43, "scale-z"},
                                                               {50, "rotation"},
                                                               {70, "columns"},
                                                               {71, "rows"},
                                                               {44, "column-spacing"},
                                                               {45, "row-spacing"}}))},
        {"TEXT", joined({{1, "string"}}, joined(kPoint, {{40, "height"}, {50, "rotation"}}))},
        {"MTEXT", joined(kPoint, {{40, "height"}}), writeMtextStringAndRotation},
    };
    return kinds;
}

const EntityKind* kindOf(const std::string& type) {
    for (const EntityKind& kind : entityKinds()) {
        if (type == kind.type) {
            return &kind;
        }
    }
    return nullptr;
}

// The type in lower case, as an XML name: characters that no name may hold become '_'. Behind the
// prefix "dxf:" any such name is a well-formed XML name, even one that starts with a digit.
std::string elementNameOf(const std::string& type) {
    std::string name;
    for (unsigned char c : type) {
        const bool nameChar = std::isalnum(c) || c == '_' || c == '-' || c == '.';
        name += nameChar ? static_cast<char>(std::tolower(c)) : '_';
    }
    return name.empty() ? "_" : name;
}

// The extrusion normal is written whole or not at all; a missing part takes its default (0, 0, 1).
void writeNormal(xmlNodePtr element, const DxfRecord& record) {
    const struct {
        int code;
        const char* name;
        double fallback;
    } parts[] = {{210, "normal-x", 0}, {220, "normal-y", 0}, {230, "normal-z", 1}};
    if (!record.find(210) && !record.find(220) && !record.find(230)) {
        return;
    }
    for (const auto& part : parts) {
        writeNumberOr(element, part.name, record.pairs, part.code, part.fallback);
    }
}

}  // namespace

void writeDxfAttributes(xmlNodePtr element, const std::vector<DxfPair>& pairs, const DxfAttributeRules& rules,
                        DxfTextDecoder& text) {
    for (const DxfAttributeRule& rule : rules) {
        const std::string* value = findDxfValue(pairs, rule.code);
        if (!value && rule.fallbackCode != 0) {
            value = findDxfValue(pairs, rule.fallbackCode);
        }
        if (!value) {
            continue;
        }
        if (rule.code < 10) {
            setDxfText(element, rule.name, text.decode(*value));
        } else {
            setDxfNumber(element, rule.name, *value, rule.code);
        }
    }
}

void writeDxfEntity(xmlNodePtr parent, const DxfEntity& entity, DxfTextDecoder& text) {
    const DxfRecord& record = *entity.record;
    xmlNodePtr element = addDxfElement(parent, elementNameOf(record.type));
    writeDxfAttributes(element, record.pairs, {{8, "layer"}, {62, "color"}, {67, "paper-space"}}, text);
    if (const EntityKind* kind = kindOf(record.type)) {
        writeDxfAttributes(element, record.pairs, kind->attributes, text);
        if (kind->extra) {
            kind->extra(element, entity, text);
        }
    }
    writeNormal(element, record);
}

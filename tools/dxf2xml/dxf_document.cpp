/*
 * Builds the XML tree of a drawing from its flat list of pairs. The pairs are first grouped into
 * records, then one builder walks them with a shared index, which each section handler reads as
 * the position of its SECTION record. The section's name picks what is written, and unknown names
 * are skipped whole. One text decoder serves the entire walk: the header sets its version and code
 * page, and layers, blocks and entities that come later are decoded with them.
 */
#include "tools/dxf2xml/dxf_document.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "persistence/dxf_namespace.h"
#include "tools/dxf2xml/dxf_entities.h"
#include "tools/dxf2xml/dxf_records.h"
#include "tools/dxf2xml/dxf_text.h"
#include "tools/dxf2xml/dxf_xml.h"

namespace {

const char* const kUnitVariables[] = {"$INSUNITS", "$LUNITS"};

std::string lowerCase(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Group 2 names a section or a table. The result is in lower case to match the literals it is
// compared with; a record without a name gives an empty string, which matches none of them.
std::string nameOf(const DxfRecord& record) {
    const std::string* name = record.find(2);
    return name ? lowerCase(dxfTrimmed(*name)) : "";
}

// Walks the records once, section by section.
class DocumentBuilder {
  public:
    DocumentBuilder(const std::vector<DxfRecord>& records, xmlNodePtr root)
        : records_(records), root_(root) {}

    void build() {
        // buildSection leaves at_ on the section's closing record and the increment steps past it.
        // With SECTION at 0, LINE at 1 and ENDSEC at 2, at_ becomes 2 and the walk goes on at 3.
        for (at_ = 0; at_ < records_.size() && records_[at_].type != "EOF"; ++at_) {
            if (records_[at_].type == "SECTION") {
                buildSection();
            }
        }
    }

  private:
    // The header's variables are the section record's own pairs: (9, name) then the value's pairs.
    void buildSection() {
        const DxfRecord& section = records_[at_];
        const std::string name = nameOf(section);
        const size_t end = sectionEnd();
        if (name == "header") {
            // This changes the state of text_, so it affects only text decoded from here on, in
            // this section and the following ones.
            readEncoding(section);
            writeHeader(addSection(name), section);
        } else if (name == "tables") {
            writeLayerTables(addSection(name), end);
        } else if (name == "blocks") {
            writeBlocks(addSection(name), end);
        } else if (name == "entities") {
            writeEntities(addSection(name), at_ + 1, end);
        }
        at_ = end;
    }

    // The index of the section's ENDSEC record, or the end of the records.
    size_t sectionEnd() const {
        // Stopping at EOF as well keeps a section without ENDSEC from taking in the end record.
        // The returned index may equal the record count, so callers use it as an exclusive bound.
        size_t end = at_ + 1;
        while (end < records_.size() && records_[end].type != "ENDSEC" && records_[end].type != "EOF") {
            ++end;
        }
        return end;
    }

    xmlNodePtr addSection(const std::string& name) {
        xmlNodePtr section = addDxfElement(root_, "section");
        setDxfText(section, "name", name);
        return section;
    }

    void readEncoding(const DxfRecord& header) {
        // Each run starts with the group 9 pair that opened it, so front() exists and holds the
        // variable's name. The version is then sought in group 1 and the code page in group 3 of
        // the same run.
        for (const std::vector<DxfPair>& variable : header.runsFrom(9)) {
            const std::string name = dxfTrimmed(variable.front().value);
            const std::string* value = findDxfValue(variable, 1);
            const std::string* codePage = findDxfValue(variable, 3);
            if (name == "$ACADVER" && value) {
                text_.setVersion(*value);
            } else if (name == "$DWGCODEPAGE" && codePage) {
                text_.setCodePage(*codePage);
            }
        }
    }

    void writeHeader(xmlNodePtr section, const DxfRecord& header) {
        for (const std::vector<DxfPair>& variable : header.runsFrom(9)) {
            const std::string name = dxfTrimmed(variable.front().value);
            const std::string* flags = findDxfValue(variable, 70);
            if (flags && std::find(std::begin(kUnitVariables), std::end(kUnitVariables), name) !=
                             std::end(kUnitVariables)) {
                xmlNodePtr element = addDxfElement(section, "variable");
                setDxfText(element, "name", name);
                setDxfNumber(element, "flags", *flags, 70);
            }
        }
    }

    // TABLE ... ENDTAB; only the layer table's entries are written.
    void writeLayerTables(xmlNodePtr section, size_t end) {
        // Null while the walk is outside the layer table, so LAYER records found there are passed
        // over. A second layer table would get an element of its own.
        xmlNodePtr table = nullptr;
        for (size_t at = at_ + 1; at < end; ++at) {
            const DxfRecord& record = records_[at];
            if (record.type == "TABLE") {
                table = nameOf(record) == "layer" ? addDxfElement(section, "table") : nullptr;
                if (table) {
                    setDxfText(table, "name", "layer");
                }
            } else if (record.type == "ENDTAB") {
                table = nullptr;
            } else if (table && record.type == "LAYER") {
                writeLayer(table, record);
            }
        }
    }

    void writeLayer(xmlNodePtr table, const DxfRecord& record) {
        writeDxfAttributes(addDxfElement(table, "layer"), record.pairs, {{2, "name"}, {62, "color"}}, text_);
    }

    // BLOCK, its entities, ENDBLK.
    void writeBlocks(xmlNodePtr section, size_t end) {
        for (size_t at = at_ + 1; at < end; ++at) {
            if (records_[at].type != "BLOCK") {
                continue;
            }
            const DxfRecord& record = records_[at];
            xmlNodePtr block = addDxfElement(section, "block");
            writeDxfAttributes(block, record.pairs,
                               {{2, "block-name"}, {10, "base-x"}, {20, "base-y"}, {30, "base-z"}}, text_);
            // The block's entities are the records between BLOCK and ENDBLK. With BLOCK at 5, LINE
            // at 6 and ENDBLK at 7, the range written is [6, 7) and the outer loop resumes at 8.
            // Without an ENDBLK the block reaches to the end of the section.
            size_t blockEnd = at + 1;
            while (blockEnd < end && records_[blockEnd].type != "ENDBLK") {
                ++blockEnd;
            }
            writeEntities(block, at + 1, blockEnd);
            at = blockEnd;
        }
    }

    void writeEntities(xmlNodePtr parent, size_t from, size_t to) {
        for (const DxfEntity& entity : groupDxfEntities(records_, from, to)) {
            writeDxfEntity(parent, entity, text_);
        }
    }

    // Held by reference, so the records must outlive the builder. The entities grouped from them
    // point into this vector too.
    const std::vector<DxfRecord>& records_;
    xmlNodePtr root_;
    size_t at_ = 0;
    DxfTextDecoder text_;
};

}  // namespace

xmlDocPtr buildDxfDocument(std::vector<DxfPair> pairs) {
    xmlDocPtr document = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewDocNode(document, nullptr, reinterpret_cast<const xmlChar*>("file"), nullptr);
    // From here the document owns the root, so freeing the document frees the whole tree.
    xmlDocSetRootElement(document, root);
    // xmlNewNs only declares the namespace on the root; xmlSetNs is what puts the root itself into
    // it.
    xmlSetNs(root, xmlNewNs(root, reinterpret_cast<const xmlChar*>(kDxfNamespaceUri),
                            reinterpret_cast<const xmlChar*>(kDxfNamespacePrefix)));
    const std::vector<DxfRecord> records = groupDxfRecords(std::move(pairs));
    DocumentBuilder(records, root).build();
    return document;
}

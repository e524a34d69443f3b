// storable_libxml: building the document (writing).
#include "persistence/storable_libxml.h"

#include <libxml/globals.h>
#include <libxml/parser.h>

#include <cstdarg>
#include <cstdio>

#include "persistence/point3d.h"
#include "persistence/storable_libxml_text.h"

namespace {

// Numbers in properties, in the C locale's form.
void add_number_property(xmlNodePtr element, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

void add_number_property(xmlNodePtr element, const char* name, const char* format, ...) {
    char text[512];  // "%lf" of the largest double takes 316 characters
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    xmlNewProp(element, BAD_CAST name, BAD_CAST text);
}

// The coordinates of a point3d value text; what cannot be read stays 0.
point3d point_of(const std::string& value) {
    point3d point;
    sscanf(value.c_str(), "%*c%lf%*c%lf%*c%lf", &point.x, &point.y, &point.z);
    return point;
}

}  // namespace

// A string value in the file's UTF-8. Where texts are UTF-8 in memory, one that is not (a program's
// own text, or bytes from elsewhere) is taken as the Latin-1 it would be in the other locale rather
// than refused: a refused value would fail every later save of the whole record.
std::string storable_libxml::file_text(const std::string& value) const {
    if (latin1 || !xmlCheckUTF8(BAD_CAST value.c_str())) {
        return storable_latin1_to_utf8(value);
    }
    return value;
}

storable_libxml::storable_libxml() : latin1(storable_latin1_from_environment()) {}

storable_libxml::~storable_libxml() {
    free_document();
}

void storable_libxml::free_document() {
    if (document) {
        xmlFreeDoc(document);
    }
    document = nullptr;
    object_node = nullptr;
    attribute_node = nullptr;
}

void storable_libxml::open_write(col_list<storable>&) {
    free_document();
    document = xmlNewDoc(BAD_CAST "1.0");
    if (!document) {
        fputs("Cannot create XML document\n", stderr);
        state = state_error;
        return;
    }
    xmlNodePtr root = xmlNewDocNode(document, nullptr, BAD_CAST "storable-file", nullptr);
    if (!root) {
        state = state_error;
        return;
    }
    xmlDocSetRootElement(document, root);
    object_node = root;
}

void storable_libxml::begin_object(int id, const char* class_name) {
    attribute_node = xmlNewChild(object_node, nullptr, BAD_CAST "object", nullptr);
    if (!attribute_node) {
        fprintf(stderr, "Cannot create XML object %ld\n", long(id));
        state = state_error;
        return;
    }
    add_number_property(attribute_node, "id", "%ld", long(id));
    xmlNewProp(attribute_node, BAD_CAST "class", BAD_CAST class_name);
}

void storable_libxml::write_attribute(const storable_attr& attr) {
    xmlNodePtr element = xmlNewChild(attribute_node, nullptr, BAD_CAST attr.type.c_str(), nullptr);
    if (!element) {
        fprintf(stderr, "Cannot create attribute '%s'\n", attr.type.c_str());
        state = state_error;
        return;
    }
    add_attribute_properties(element, attr);
    add_value_content(element, attr);
}

void storable_libxml::add_attribute_properties(xmlNodePtr element, const storable_attr& attr) {
    xmlNewProp(element, BAD_CAST "name", BAD_CAST attr.name.c_str());
    if (attr.index >= 0) {
        add_number_property(element, "index", "%ld", long(attr.index));
        if (attr.subindex >= 0) {
            add_number_property(element, "subindex", "%ld", long(attr.subindex));
        }
    }
}

// A pointer and a point3d keep their value in properties; every other type as character data.
void storable_libxml::add_value_content(xmlNodePtr element, const storable_attr& attr) {
    if (attr.type == "pointer") {
        xmlNewProp(element, BAD_CAST "idref", BAD_CAST attr.value.c_str());
    } else if (attr.type == "point3d") {
        point3d point = point_of(attr.value);
        add_number_property(element, "x", "%lf", point.x);
        add_number_property(element, "y", "%lf", point.y);
        if (point.z != 0) {
            add_number_property(element, "z", "%lf", point.z);
        }
    } else {
        const std::string text = attr.type == "string" ? file_text(attr.value) : attr.value;
        // A file holding a character that XML cannot hold would not read back at all, so the write
        // fails instead and the file written before stays as it was.
        if (!storable_xml_text_is_storable(text)) {
            fprintf(stderr, "Cannot store attribute '%s': its text holds characters XML cannot hold\n",
                    attr.name.c_str());
            state = state_error;
            return;
        }
        storable_xml_add_value_text(element, text);
    }
}

void storable_libxml::end_object() {
    attribute_node = nullptr;
}

// No indentation is added all the same: the transports save without formatting.
void storable_libxml::close_write() {
    xmlIndentTreeOutput = 1;
    xmlSetDocCompressMode(document, compression);
    xmlKeepBlanksDefault(1);
}

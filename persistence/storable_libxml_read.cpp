// storable_libxml: walking a parsed document (reading).
#include <libxml/parser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "persistence/storable_libxml.h"
#include "persistence/storable_libxml_text.h"
#include "platform/program_log.h"

namespace {

// Property and content texts from libxml2 are copies the caller owns, and they must go back
// through xmlFree. Holding them in xml_text frees them on every early return below.
struct xml_free {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using xml_text = std::unique_ptr<xmlChar, xml_free>;

const char* chars(const xml_text& text) {
    return reinterpret_cast<const char*>(text.get());
}

xml_text property(xmlNodePtr element, const char* name) {
    return xml_text(xmlGetProp(element, BAD_CAST name));
}

// index and subindex: -1 when absent.
int number_property(xmlNodePtr element, const char* name) {
    xml_text text = property(element, name);
    // Text that does not start with a number gives 0, so -1 comes from an absent property or a
    // literal negative number.
    return text ? atoi(chars(text)) : -1;
}

// A point3d coordinate: 0 when absent or unreadable.
double coordinate(xmlNodePtr element, const char* name) {
    xml_text text = property(element, name);
    double value = 0;
    if (text) {
        sscanf(chars(text), "%lf", &value);
    }
    return value;
}

// Text between elements (the indentation of a hand-made file) is no part of the document's content.
xmlNodePtr skip_text(xmlNodePtr node) {
    // Only text nodes are passed over. An XML comment between objects stops the walk here, and
    // next_object then refuses it as no object.
    while (node && node->type == XML_TEXT_NODE) {
        node = node->next;
    }
    return node;
}

const char* name_of(xmlNodePtr node) {
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

}  // namespace

void storable_libxml::open_read() {
    if (!document) {
        state = state_error;
        return;
    }
    // The transport has already parsed the document under the previous default, so this affects
    // later parses only. After a write has set the default to 1, blanks can still be in this tree,
    // which is why the walk goes through skip_text.
    xmlKeepBlanksDefault(0);
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (!root || !xmlStrEqual(root->name, BAD_CAST "storable-file")) {
        fputs("Cannot find root element!\n", stderr);
        state = state_error;
        return;
    }
    object_node = root->children;
    if (!object_node) {
        fputs("Root element has no children!\n", stderr);
        state = state_error;
    }
}

// Leaves object_node on the element just entered; end_attributes moves it on. An object without
// children skips state_in_attributes and is complete at once.
void storable_libxml::next_object() {
    object_node = skip_text(object_node);
    if (!object_node) {
        fputs("Empty object\n", stderr);
        state = state_error;
        return;
    }
    if (object_node->type != XML_ELEMENT_NODE || !xmlStrEqual(object_node->name, BAD_CAST "object")) {
        fprintf(stderr, "Not an object: '%s'\n", name_of(object_node));
        state = state_error;
        return;
    }
    xml_text id = property(object_node, "id");
    if (!id) {
        fputs("Object without an ID!\n", stderr);
        state = state_error;
        return;
    }
    object_id = atoi(chars(id));
    xml_text class_name = property(object_node, "class");
    if (!class_name) {
        fprintf(stderr, "Object %ld without a class name!\n", long(object_id));
        // Clears the class so that the previous object's name does not remain beside the new id.
        object_class[0] = '\0';
        state = state_error;
        return;
    }
    snprintf(object_class, sizeof object_class, "%s", chars(class_name));
    attribute_node = object_node->children;
    state = attribute_node ? state_in_attributes : state_object_complete;
}

// Returns 1 only when another attribute follows, so the last one is appended by a call that
// returns 0: three attributes give 1, 1, 0. The state tells that 0 (state_object_complete) from a
// failure (state_error).
int storable_libxml::next_attribute() {
    attribute_node = skip_text(attribute_node);
    if (!attribute_node) {
        state = state_object_complete;
        return 0;
    }
    if (!attribute_node->name) {
        fprintf(stderr, "Attribute without a type in object %ld !\n", long(object_id));
        state = state_error;
        return 0;
    }
    const char* type = name_of(attribute_node);
    xml_text name = property(attribute_node, "name");
    if (!name) {
        fprintf(stderr, "Attribute %s without a name in object %ld !\n", type, long(object_id));
        state = state_error;
        return 0;
    }
    std::string value;
    if (!read_value(attribute_node, type, value)) {
        fprintf(stderr, "Attribute %s without a value in object %ld !\n", type, long(object_id));
        state = state_error;
        return 0;
    }
    auto* attr = new storable_attr(chars(name), value, type, number_property(attribute_node, "index"),
                                   number_property(attribute_node, "subindex"));
    attr->line = int(xmlGetLineNo(attribute_node));
    attributes.append(attr);
    // Looks past trailing indentation now, so that blanks before the object's end tag do not
    // announce a further attribute.
    attribute_node = skip_text(attribute_node->next);
    if (attribute_node) {
        return 1;
    }
    state = state_object_complete;
    return 0;
}

// The value text of an attribute element, in the form storable_attr_list's getters read.
bool storable_libxml::read_value(xmlNodePtr element, const char* type, std::string& value) {
    if (strcmp(type, "pointer") == 0) {
        xml_text idref = property(element, "idref");
        if (idref) {
            value = chars(idref);
        }
        return idref != nullptr;
    }
    // A point3d without x falls through and is read from its character data. With x="1.000000"
    // y="2.000000" and no z, the value becomes "(1.000000,2.000000,0.000000)".
    if (strcmp(type, "point3d") == 0 && xmlHasProp(element, BAD_CAST "x")) {
        // The largest double takes 317 characters (sign, 309 digits, point, 6 decimals); three of
        // them with the punctuation and the final null need 956.
        char text[1024];  // three "%lf" of the largest doubles
        snprintf(text, sizeof text, "(%lf,%lf,%lf)", coordinate(element, "x"), coordinate(element, "y"),
                 coordinate(element, "z"));
        value = text;
        return true;
    }
    xml_text content(xmlNodeGetContent(element));
    if (!content) {
        return false;
    }
    value = chars(content);
    // Only strings are converted: the UTF-8 bytes C3 A9 become the single byte E9. A text with a
    // character beyond Latin-1 stays as it is in UTF-8.
    if (latin1 && strcmp(type, "string") == 0) {
        value = storable_utf8_to_latin1(value);
    }
    return true;
}

void storable_libxml::end_attributes() {
    object_node = object_node ? skip_text(object_node->next) : nullptr;
    attribute_node = nullptr;
    state = state_object_complete;
}

// Nothing after the objects is read. A key there (put after the object's end tag by hand) would look
// like a setting of the file, so it is named.
void storable_libxml::report_keys_after_objects() {
    // Starts where end_attributes left object_node, so objects already read are not visited again.
    // An element without a name property is reported by its tag.
    for (xmlNodePtr node = object_node; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && !xmlStrEqual(node->name, BAD_CAST "object")) {
            xml_text name = property(node, "name");
            fprintf(g_log_file, "Warning: key \"%s\" in line %ld lies outside any object: not read\n",
                    name ? chars(name) : name_of(node), xmlGetLineNo(node));
        }
    }
}

void storable_libxml::close_read() {
    // After a failed or partial read, object_node may stand amid unread content, so nothing is
    // reported then. The report must come before free_document because the nodes belong to the
    // document.
    if (state == state_all_read) {
        report_keys_after_objects();
    }
    free_document();
}

// storable_libxml: the XML form of storable documents, built and walked with libxml2.
//
// A document is the root element storable-file holding one object element per object (the header
// first), each with the properties id and class and one child element per attribute, named by the
// attribute's type (wrapped here; after the declaration line a file holds it all on one line):
//
//   <storable-file><object id="0" class="STORABLE-HEADER"><int name="num-objects">2</int>...</object>
//   <object id="7" class="qorcontrol_prefs"><double name="x_max">1200.000000</double>
//   <point3d name="origin" x="1.000000" y="2.000000"/><pointer name="tool" idref="9"/>...</object>
//   </storable-file>
//
// Attribute elements carry name, then index (only when 0 or more), then subindex (only when index and
// subindex are both 0 or more); a pointer has its target's id in idref, a point3d its coordinates in
// x, y and z (z left out when exactly 0); every other type has its value text as character data.
//
// String values: the escaped value text (storable_escape.h) goes into the file as the characters it
// stands for, a line break as the character reference "&#10;", so the file stays well-formed XML and
// reading gives back a line feed where the text had one. Files from writers that put "&nbsp;" into
// the file as an entity reference still read, as a line feed.
//
// Latin-1: unless LANG (or, when LANG is not set, LC_ALL) contains "UTF-8", string values are Latin-1
// in memory and UTF-8 in the file. Where they are UTF-8 in memory, a value that is no valid UTF-8 is
// written as the Latin-1 text it would be in the other locale.
//
// libxml2's keep-blanks default is left at 0 by every read and at 1 by every write; later parses of
// the calling thread run under it. The reader skips text between elements either way.
//
// Transports derive from this class: they parse their input into document and call open_read, and
// deliver the document after close_write (storable_libxml_file, storable_libxml_http).
#pragma once

#include <libxml/tree.h>

#include "persistence/storable_io.h"

class storable_libxml : public storable_io {
  public:
    xmlDocPtr document = nullptr;         // being built or read; null between operations
    xmlNodePtr object_node = nullptr;     // writing: the root; reading: the current object element
    xmlNodePtr attribute_node = nullptr;  // writing: the current object; reading: the current attribute
    int compression = 6;                  // gzip level of documents saved to a path
    bool latin1;                          // string values are Latin-1 in memory (see above)

    // Decides latin1 from LANG and LC_ALL.
    storable_libxml();
    // Frees a document still held.
    ~storable_libxml() override;

    void open_write(col_list<storable>& list) override;
    void begin_object(int id, const char* class_name) override;
    void write_attribute(const storable_attr& attr) override;
    void end_object() override;
    // The part common to every transport: the document is ready to be delivered (compressed at
    // compression when saved to a path) and the keep-blanks default is back at 1.
    void close_write() override;

    // Checks the document a transport has just parsed into document: the root must be storable-file
    // and have children. Without a document (the parse failed, libxml2 has said why) state_error.
    void open_read() override;
    void next_object() override;
    int next_attribute() override;
    void end_attributes() override;
    // After a whole read, each element after the objects read that is no object is named in the
    // program log: nothing there is read.
    void close_read() override;

  protected:
    void free_document();

  private:
    void add_attribute_properties(xmlNodePtr element, const storable_attr& attr);
    void add_value_content(xmlNodePtr element, const storable_attr& attr);
    bool read_value(xmlNodePtr element, const char* type, std::string& value);
    void report_keys_after_objects();
    std::string file_text(const std::string& value) const;
};

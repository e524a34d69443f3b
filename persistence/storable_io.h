// storable_io: turns a list of persistent objects into a document and a document back into objects.
//
// This base owns everything that does not depend on the document's form: the header object that
// opens every document, the order of objects and attributes, the read state machine, making objects
// through the class registry, shifting ids when a file is merged into the live objects, pointer
// resolution and the after-load calls. A back end derives from it and supplies the document form
// through the pure virtual operations below.
//
// A document holds the header object first (id 0, class "STORABLE-HEADER", attributes num-objects,
// creator-class, application, version, author, copyright, date-created), then one object per
// object written. num-objects counts the header too, and a read insists on it: fewer objects than
// announced fail the read, objects beyond it are not read.
//
// Files edited by hand are read as their author meant them, with a line in the program log for what
// was not as written: a key an object holds more than once is read as its last copy, and a key whose
// name the object reads, but not under the index or subindex the file gives it, stays unread.
//
// One storable_io serves one read or one write. Reads and writes hold g_storable_mutex throughout,
// since they use the process-wide id counters and the object list.
#pragma once

#include "persistence/col_list.h"
#include "persistence/storable.h"
#include "persistence/storable_attr_list.h"

// Header texts every new storable_io copies; the program's start-up code sets them before it saves.
extern const char* g_storable_header_application;  // "storable-no-name"
extern const char* g_storable_header_version;      // "0.0.0"
extern const char* g_storable_header_author;       // "unknown"
extern const char* g_storable_header_notice;       // "owner"

class storable_io {
  public:
    // Values of state.
    static constexpr int state_idle = 0;             // the last read or write succeeded
    static constexpr int state_begun = 1;            // a read or write has begun
    static constexpr int state_error = 2;            // the operation fails
    static constexpr int state_expect_object = 3;    // the next object is expected
    static constexpr int state_object_complete = 4;  // the current object's attributes are complete
    static constexpr int state_in_attributes = 5;    // the current object's attributes are being read
    static constexpr int state_all_read = 6;         // every object the header announced has been read

    static constexpr int text_size = 256;  // header texts and class names: at most 255 characters

    // Header texts: the defaults above and the current local time in ctime form (without its line
    // feed) for a new reader or writer; a read replaces them with the file's.
    char application[text_size];
    char version[text_size];
    char author[text_size];
    char notice[text_size];  // the rights notice, "copyright" in the header
    char date_created[text_size];
    int objects_left;  // writing: objects announced in the header (header included); reading: still expected
    int state;
    int header_read;                // the header object has been read (or written)
    col_list<storable> objects;     // the objects the last read made, in file order; not owned
    storable_attr_list attributes;  // the attributes of the object being read
    int object_id;                  // the id of the object being read, as the file gives it
    char object_class[text_size];   // the class name of the object being read

    storable_io();
    // Frees the attribute records and empties both lists; the objects read are not deleted.
    virtual ~storable_io() = default;
    storable_io(const storable_io&) = delete;
    storable_io& operator=(const storable_io&) = delete;

    // Back end, writing. Failures set state_error (and may say why on stderr).
    // Starts a new output document for the objects of list.
    virtual void open_write(col_list<storable>& list) = 0;
    virtual void begin_object(int id, const char* class_name) = 0;
    virtual void write_attribute(const storable_attr& attr) = 0;
    virtual void end_object() = 0;
    // Finishes and delivers (saves or sends) the document, whatever was built.
    virtual void close_write() = 0;
    // Writes, once round the list from its cursor, every object whose stored flag is set.
    virtual void write_objects(col_list<storable>& list);

    // Back end, reading.
    // Opens and parses the input; state_error when it cannot.
    virtual void open_read() = 0;
    // Reads the next object's id and class into object_id and object_class: state_in_attributes when
    // attributes follow, state_object_complete when it has none, state_error when no object is left
    // or it is malformed.
    virtual void next_object() = 0;
    // Appends one attribute of the current object to attributes. 1 while more follow; 0 after the last
    // one (state_object_complete) or on error (state_error).
    virtual int next_attribute() = 0;
    // The current object is complete: move to the next one; state_object_complete.
    virtual void end_attributes() = 0;
    // Releases the parsed input.
    virtual void close_read() = 0;
    // The read state machine: reads objects until every announced one is read or an error.
    virtual void read_objects();

    // Writes the header and every object of list whose stored flag is set. 1 on success, 0 on error.
    int write(col_list<storable>& list);
    // Writes one object as the only object of a document, its stored flag raised for the write.
    // How the programs save their preferences and tables.
    int write_object(storable* object);
    // Writes object followed by members (objects it holds), its stored flag raised for the write.
    int write_with_members(storable* object, const col_list<storable>& members);

    // Reads a whole document; with merge every id of the file is shifted past every live id. The
    // objects made are in objects, also after a failure. 1 on success, 0 on error.
    int read(bool merge);
    // read(true), then the object when exactly one was read; otherwise null, and whatever the read
    // made is deleted. How the programs load their preferences and tables.
    storable* read_single();
    // read(true), then the first object read whose is_root is true; null when none.
    storable* read_root();
    // Deletes every object of the last read and empties the list.
    void delete_objects();

  private:
    void write_header();
    void write_one(storable* object);
    void read_header();
    void make_object();
    void keep_last_copies();
    void report_keys_not_taken();
    int write_raising_flag(storable* object, col_list<storable>& list);
};

// QorControlPrefs: the one record of every setting of the machine and the program, stored alone in a
// file as an object of class "qorcontrol_prefs" (the preferences file, saved profiles).
//
// Its fields carry the names of their keys and are read directly by every subsystem. The keys, their
// types, defaults and file order all come from one table, prefs_keys.def; an array key is one field
// with an element per index. The pen-to-tool table's rows travel in the same file, first.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/import_tool_table.h"
#include "persistence/point3d.h"
#include "persistence/storable.h"

// The owner of a record's part that copies the part with the record, so a record copies whole.
template <class T>
class CopiedPtr : public std::unique_ptr<T> {
  public:
    CopiedPtr() = default;
    CopiedPtr(std::unique_ptr<T> part) : std::unique_ptr<T>(std::move(part)) {}
    CopiedPtr(const CopiedPtr& other) : std::unique_ptr<T>(other ? std::make_unique<T>(*other) : nullptr) {}
    CopiedPtr(CopiedPtr&&) noexcept = default;
    CopiedPtr& operator=(const CopiedPtr& other) { return *this = CopiedPtr(other); }
    CopiedPtr& operator=(CopiedPtr&&) noexcept = default;
};

class QorControlPrefs : public storable {
  public:
    static constexpr int kTools = 6;  // 0: the head up/down control, 1-5: the tools
    static constexpr int kToolOutputs = 3;
    static constexpr int kAlarms = 13;
    static constexpr int kLogicInputs = 10;  // virtual inputs 500-509
    static constexpr int kConsoleButtons = 40;
    static constexpr int kConsoleInputs = 40;
    static constexpr int kWorkAreas = 2;
    static constexpr int kTorqueRows = 12;
    static constexpr int kAccounts = 10;  // command-server accounts
    // A home encoder offset that has not been set (hexadecimal 80000001).
    static constexpr int kEncoderOffsetUnset = -2147483647;

    // Field types of the key table.
    using pref_bool = bool;
    using pref_int = int;
    using pref_double = double;
    using pref_point3d = point3d;
    using pref_byte = unsigned char;
    using pref_str512 = char[512];
    using pref_str262 = char[262];
    using pref_str256 = char[256];
    using pref_str40 = char[40];
    using pref_str32 = char[32];
    using pref_str1024 = char[1024];
    using pref_text = std::optional<std::string>;

#define PREF(type, key, default_value) pref_##type key{};
#define PREF_ARRAY(type, key, first, last, default_value) pref_##type key[(last) + 1]{};
#define PREF_BROADCAST(type, key, last, default_value) pref_##type key[(last) + 1]{};
#define PREF_GROUP(count)
#define PREF_GROUP_END()
#define PREF_EACH(count, type, key, default_value) pref_##type key[count]{};
#define PREF_EACH_CLEARED(count, type, key, default_value) pref_##type key[count]{};
#define PREF_EACH_OUTPUTS(count, output, on_delay, off_delay, default_output, default_delay) \
    int output[count][kToolOutputs]{};                                                       \
    double on_delay[count][kToolOutputs]{};                                                  \
    double off_delay[count][kToolOutputs]{};
#define PREF_EACH_USAGE_TIME(count, key)
#define PREF_FALLBACK(key, indexed_key)
#include "config/prefs_keys.def"

    // Fields that are no keys.
    // The pen-to-tool table; imports use it when import_tool_table_enabled is set.
    CopiedPtr<ImportToolTable> import_tool_table;
    // The production-server password, never written to a file, and whether one was given.
    char prod_server_password[512]{};
    bool prod_server_password_given = false;
    // Evaluation state of each logic-function input (not settings); reading a file clears them.
    bool log_func_input_busy[kLogicInputs]{};
    bool log_func_input_value[kLogicInputs]{};

    // Every key at its default, the administrator password digest of the built-in password, a
    // pen-to-tool table with its defaults, no production-server password; the stored flag cleared, so
    // the record is written only by its own save.
    QorControlPrefs();

    // A new record with the defaults, or null when memory is exhausted.
    static storable* create();

    const storable_class& get_class() const override;
    // The pen-to-tool table's attributes, then every key in the table's order.
    std::unique_ptr<storable_attr_list> write_attributes() const override;
    // Every key the writer writes; a key missing from the list leaves its field as it was (with the
    // few exceptions noted in prefs_keys.def), one stored under another type is refused.
    void read_attributes(storable_attr_list& attributes) override;

    // The administrator password is never kept, only the SHA-1 digest of its characters; comparison
    // is exact, so a blank more or a letter in the other case is a different password.
    void setAdminPassword(const char* password);
    bool checkAdminPassword(const char* password) const;

    // The names the settings dialog shows for some stored values, translated through the catalogue of
    // the program's text domain, and their conversion back. Conversions compare exactly against the
    // translated names, which is what the dialog's combo boxes hold.
    // driver_type: "QorBUS-Serial" for 3, "QorBUS-UDP" for 4, "Null Driver" for any other.
    const char* driverTypeName() const;
    static std::vector<std::string> driverTypeNames();
    // driver_type 3 or 4 for the QorBUS names, 0 for any other text; driver_board_version becomes 1.0.
    void setDriverTypeByName(const char* name);
    // length_units (millimetres per display unit): "mm" for 1.0, "cm" for 10.0, "in" otherwise.
    const char* lengthUnitName() const;
    static std::vector<std::string> lengthUnitNames();
    // length_units 1.0 for "mm", 10.0 for "cm", 25.4 for any other text.
    void setLengthUnitByName(const char* name);
    // The 14 logic functions of the virtual inputs by number; outside 0-13: "FALSE".
    static constexpr int kLogicFunctions = 14;
    static const char* logicFunctionName(int number);
    static std::vector<std::string> logicFunctionNames();
    // 0 ("FALSE") for an unknown name.
    static int logicFunctionIndex(const char* name);
    // Replaces the caption of a top-program slot (0-11) with a copy of text, or removes it for null;
    // false, changing nothing, for a slot outside that range.
    bool setTopProgramName(int slot, const char* text);

    // Files (prefs_files.cpp). A null path means the default file, prefsFilePath(): a load falls back
    // to its backup, a save keeps the previous file as the backup once the new one is written. A
    // successful load also reloads the axis calibration tables and the table-top grid; a refused one
    // leaves them alone. Null when nothing usable was read.
    static QorControlPrefs* load(const char* path);
    // The program's first load, of the default file: as load(nullptr), but a C-axis calibration table
    // without custom C limits ends the program with status 1 (a later load only refuses the file).
    static QorControlPrefs* loadAtStartup();
    // Writes the record with mode 0600 (it holds passwords). A failure is logged, changes no file and
    // answers false with errno naming the cause.
    static bool save(QorControlPrefs* prefs, const char* path);
    // Takes the absolute-encoder home offsets of current for the axes whose drive numbers match; true
    // when one moved by more than 16 counts. False without a current record.
    bool takeHomeEncoderOffsets(const QorControlPrefs* current);
    // The production-server password (at most 511 characters); returns whether one was given.
    bool setServerPassword(const char* text);

  private:
    void setDefaults();
    void writeKeys(storable_attr_list& list) const;
    void readKeys(storable_attr_list& list);
};

extern storable_class g_prefs_class;

// The current preferences, or none. The published record is never written. A reader that uses it for
// longer than one expression holds it for the whole use,
//     std::shared_ptr<const QorControlPrefs> prefs = currentPrefs();
// and hands out a part of it only with that holder or as a copy: a replaced record lives on until
// the last holder lets go, and a bare pointer or reference into it dangles after the next publish.
std::shared_ptr<QorControlPrefs> currentPrefs();
void setCurrentPrefs(std::shared_ptr<QorControlPrefs> prefs);
// Changes fields that another thread may read at the same time: edit works on a copy of the current
// record, which then replaces it, so a reader sees the fields all old or all new. Writers wait for
// each other, so no change is lost between copy and publication; an edit made inside another on the
// same thread goes into the outer one's copy, and both are published together when the outer ends.
// The published record (for an inner edit, the copy the outer one will publish), or null (edit not
// run) without a current one.
std::shared_ptr<QorControlPrefs> editCurrentPrefs(const std::function<void(QorControlPrefs&)>& edit);
#ifdef QOR_TEST_COUNTERS
// The edits so far that found another thread's edit under way and waited for it to be published,
// counted in the test builds alone: a test that holds an edit open lets it go once another thread's edit
// waits behind it, not at a moment it guesses.
unsigned prefsEditsThatWaited();
#endif

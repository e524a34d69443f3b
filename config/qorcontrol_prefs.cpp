/*
 * Holds the published preferences record, replaces it on edits and fills new records with
 * defaults. Readers take a shared pointer atomically. An edit copies the record, changes the copy
 * and publishes it whole, with a mutex keeping edits in sequence. The defaults come from
 * prefs_keys.def, whose entries the macros at the end turn into assignments.
 */
#include "config/qorcontrol_prefs.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include "config/admin_password.h"
#include "config/attribute_fields.h"
#include "platform/paths.h"

storable_class g_prefs_class("qorcontrol_prefs", &QorControlPrefs::create);

namespace {
// Reached only through the atomic functions below; a plain read or assignment would race with
// other threads.
std::shared_ptr<QorControlPrefs> g_prefs_record;

#ifdef QOR_TEST_COUNTERS
std::atomic<unsigned> g_edits_that_waited{0};

void noteEditWaited() {
    g_edits_that_waited.fetch_add(1, std::memory_order_release);
}
#else
void noteEditWaited() {}
#endif
}  // namespace

std::shared_ptr<QorControlPrefs> currentPrefs() {
    return std::atomic_load(&g_prefs_record);
}

// Takes no writers' mutex itself, as editCurrentPrefs() calls it with that mutex held.
void setCurrentPrefs(std::shared_ptr<QorControlPrefs> prefs) {
    std::atomic_store(&g_prefs_record, std::move(prefs));
}

#ifdef QOR_TEST_COUNTERS
unsigned prefsEditsThatWaited() {
    return g_edits_that_waited.load(std::memory_order_acquire);
}
#endif

std::shared_ptr<QorControlPrefs> editCurrentPrefs(const std::function<void(QorControlPrefs&)>& edit) {
    // An edit that reads widgets may run a signal handler that edits too: that inner edit goes into
    // the copy the outer one will publish, which would otherwise overwrite it with fields read before.
    thread_local std::shared_ptr<QorControlPrefs> editing;
    // An inner edit must return before the lock: this thread already holds the mutex, which is not
    // recursive.
    if (editing) {
        edit(*editing);
        return editing;
    }
    static std::mutex writers;
    std::unique_lock<std::mutex> lock(writers, std::try_to_lock);
    // Trying first shows whether another edit is under way. The wait is counted before blocking,
    // so a test can see it while this thread still waits.
    if (!lock.owns_lock()) {
        noteEditWaited();
        lock.lock();
    }
    // Read only once the lock is held; a record read earlier could be outdated by the edit waited
    // for, whose changes would then be lost.
    const std::shared_ptr<QorControlPrefs> current = currentPrefs();
    if (!current) {
        return nullptr;
    }
    editing = std::make_shared<QorControlPrefs>(*current);
    // The copies' bases took the flag of a new object: the record and its pen-to-tool table keep
    // theirs, so each is still written only by its own save.
    editing->stored = current->stored;
    if (editing->import_tool_table && current->import_tool_table) {
        editing->import_tool_table->stored = current->import_tool_table->stored;
    }
    const std::shared_ptr<QorControlPrefs> edited = editing;
    // Clears the thread's marker on every way out, exceptions included, so a later edit does not
    // join an abandoned copy. If edit throws, nothing is published. Being declared after the lock,
    // it runs before the mutex is released.
    const struct EditEnds {
        ~EditEnds() { editing.reset(); }
    } ends;
    edit(*edited);
    setCurrentPrefs(edited);
    return edited;
}

namespace {

// Helpers of the defaults in prefs_keys.def.

// The i-th of the values: a default given as one value per element.
template <class... Values>
auto nth(int i, Values... values) {
    using Value = std::common_type_t<Values...>;
    // Mixed arguments are converted to their common type: nth(1, 5, 2.5) builds {5.0, 2.5} and
    // gives 2.5. The index must be below the number of values, as nothing checks it.
    const Value list[] = {static_cast<Value>(values)...};
    return list[i];
}

point3d pt(double x, double y, double z) {
    return {x, y, z};
}

// The attribute makes the compiler check arguments against the format. Results longer than 63
// characters are cut.
__attribute__((format(printf, 1, 2))) std::string fmt(const char* format, ...) {
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

template <class Field, class Value>
void setDefault(Field& field, const Value& value) {
    field = value;
}

// Character arrays cannot be assigned, so this more specialised overload copies the text, passing
// the field's size. The value may be a literal or a std::string, but not a null pointer.
template <size_t N, class Value>
void setDefault(char (&field)[N], const Value& value) {
    copyText(field, N, std::string(value).c_str());
}

}  // namespace

static_assert(sizeof QorControlPrefs::admin_pass_hash == kAdminDigestSize);

QorControlPrefs::QorControlPrefs() {
    setDefaults();
    setAdminPassword(QOR_DEFAULT_ADMIN_PASSWORD);
    // The table is no key of prefs_keys.def, so setDefaults() does not create it.
    import_tool_table = std::make_unique<ImportToolTable>();
    stored = 0;
}

storable* QorControlPrefs::create() {
    return new (std::nothrow) QorControlPrefs;
}

const storable_class& QorControlPrefs::get_class() const {
    return g_prefs_class;
}

void QorControlPrefs::setDefaults() {
#define PREF(type, key, default_value) setDefault(key, default_value);
// Both bounds are inclusive. The default is pasted into the loop, so it may use i and is evaluated
// for each element. With bounds 1 and 5 the field has six elements, and element 0 keeps its zero
// initialisation.
#define PREF_ARRAY(type, key, first, last, default_value) \
    for (int i = (first); i <= (last); ++i) {             \
        setDefault(key[i], default_value);                \
    }
#define PREF_BROADCAST(type, key, last, default_value) PREF_ARRAY(type, key, 0, last, default_value)
#define PREF_GROUP(count)
#define PREF_GROUP_END()
#define PREF_EACH(count, type, key, default_value) \
    for (int i = 0; i < (count); ++i) {            \
        setDefault(key[i], default_value);         \
    }
#define PREF_EACH_CLEARED(count, type, key, default_value) PREF_EACH(count, type, key, default_value)
// Each of the count entries has kToolOutputs outputs, and the on and off delays start out equal.
#define PREF_EACH_OUTPUTS(count, output, on_delay, off_delay, default_output, default_delay) \
    for (int i = 0; i < (count); ++i) {                                                      \
        for (int k = 0; k < kToolOutputs; ++k) {                                             \
            output[i][k] = default_output;                                                   \
            on_delay[i][k] = off_delay[i][k] = default_delay;                                \
        }                                                                                    \
    }
// Expands to nothing, as the header declares no field for such an entry.
#define PREF_EACH_USAGE_TIME(count, key)
#define PREF_FALLBACK(key, indexed_key)
#include "config/prefs_keys.def"
}

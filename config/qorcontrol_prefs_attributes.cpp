// Writing and reading the preferences record's attributes, driven by the key table.
#include <algorithm>
#include <climits>
#include <cstddef>

#include "config/attribute_fields.h"
#include "config/qorcontrol_prefs.h"
#include "config/tool_usage.h"

namespace {

constexpr int kToolOutputs = QorControlPrefs::kToolOutputs;

// One tool's elements of an activation-output key, with the key.
template <class T>
struct ToolOutputKey {
    const char* name;
    T* values;  // kToolOutputs elements
};

// A tool's activation outputs with their on- and off-delays, output by output. With two or three
// outputs each carries its output number as subindex, a single one carries none. A tool of at most
// one output uses the delays' further elements for other settings (a negative second delay is an
// anticipation time, the third off-delay an early-off distance); they are stored only when the
// second delay is negative, each with its element number as subindex.
void writeToolOutputs(storable_attr_list& list, int tool, int outputs, ToolOutputKey<const int> output,
                      ToolOutputKey<const double> onDelay, ToolOutputKey<const double> offDelay) {
    int count = std::min(outputs, kToolOutputs);
    for (int k = 0; k < count; ++k) {
        int subindex = count >= 2 ? k : -1;
        putField(list, output.name, output.values[k], tool, subindex);
        putField(list, onDelay.name, onDelay.values[k], tool, subindex);
        putField(list, offDelay.name, offDelay.values[k], tool, subindex);
    }
    if (count > 1) {
        return;
    }
    if (onDelay.values[1] < 0) {
        putField(list, onDelay.name, onDelay.values[1], tool, 1);
    }
    if (offDelay.values[1] < 0) {
        putField(list, offDelay.name, offDelay.values[1], tool, 1);
        putField(list, offDelay.name, offDelay.values[2], tool, 2);
    }
}

// The reverse of writeToolOutputs, for the number of outputs just read.
void readToolOutputs(storable_attr_list& list, int tool, int outputs, ToolOutputKey<int> output,
                     ToolOutputKey<double> onDelay, ToolOutputKey<double> offDelay) {
    int count = std::min(outputs, kToolOutputs);
    for (int k = 0; k < count; ++k) {
        int subindex = count >= 2 ? k : -1;
        takeField(list, output.name, output.values[k], tool, subindex);
        takeField(list, onDelay.name, onDelay.values[k], tool, subindex);
        takeField(list, offDelay.name, offDelay.values[k], tool, subindex);
    }
    if (count <= 1) {
        takeField(list, onDelay.name, onDelay.values[1], tool, 1);
        takeField(list, offDelay.name, offDelay.values[1], tool, 1);
        takeField(list, offDelay.name, offDelay.values[2], tool, 2);
    }
}

// A tool's working time kept in a file only raises the one the program has seen: loading an older
// file never turns a tool's clock back.
void raiseUsageTime(storable_attr_list& list, const char* key, int tool) {
    double stored = 0;
    if (takeField(list, key, stored, tool) && stored > g_tool_usage_seconds[tool]) {
        g_tool_usage_seconds[tool] = stored;
    }
}

// Card addresses with the broadcast address as last element. Files from before the broadcast address
// existed stop short of it; it then becomes the highest address the file holds (element 0 when it
// holds none).
template <size_t Count, size_t Size>
void readWithBroadcast(storable_attr_list& list, const char* key, char (&addresses)[Count][Size]) {
    constexpr int broadcast = Count - 1;
    int highest = 0;
    for (int i = 0; i <= broadcast; ++i) {
        if (takeField(list, key, addresses[i], i)) {
            highest = i;
        }
    }
    if (highest < broadcast) {
        copyText(addresses[broadcast], Size, addresses[highest]);
    }
}

}  // namespace

std::unique_ptr<storable_attr_list> QorControlPrefs::write_attributes() const {
    std::unique_ptr<storable_attr_list> list = import_tool_table->write_attributes();
    writeKeys(*list);
    return list;
}

void QorControlPrefs::read_attributes(storable_attr_list& attributes) {
    readKeys(attributes);
    import_tool_table->read_attributes(attributes);
    std::fill(std::begin(log_func_input_busy), std::end(log_func_input_busy), false);
    std::fill(std::begin(log_func_input_value), std::end(log_func_input_value), false);
}

void QorControlPrefs::writeKeys(storable_attr_list& list) const {
#define PREF(type, key, default_value) putField(list, #key, key);
#define PREF_ARRAY(type, key, first, last, default_value) \
    for (int i = (first); i <= (last); ++i) {             \
        putField(list, #key, key[i], i);                  \
    }
#define PREF_BROADCAST(type, key, last, default_value) PREF_ARRAY(type, key, 0, last, default_value)
#define PREF_GROUP(count) for (int i = 0; i < (count); ++i) {
#define PREF_GROUP_END() }
#define PREF_EACH(count, type, key, default_value) putField(list, #key, key[i], i);
#define PREF_EACH_CLEARED(count, type, key, default_value) putField(list, #key, key[i], i);
#define PREF_EACH_OUTPUTS(count, output, on_delay, off_delay, default_output, default_delay)     \
    writeToolOutputs(list, i, tool_n_outputs[i], {#output, output[i]}, {#on_delay, on_delay[i]}, \
                     {#off_delay, off_delay[i]});
#define PREF_EACH_USAGE_TIME(count, key) putField(list, #key, g_tool_usage_seconds[i], i);
#define PREF_FALLBACK(key, indexed_key) putField(list, #key, indexed_key[0]);
#include "config/prefs_keys.def"
}

// Keys are read in the table's order, which matters twice: a tool's number of outputs comes before
// its outputs, and the unindexed account keys before the indexed ones that override them.
void QorControlPrefs::readKeys(storable_attr_list& list) {
#define PREF(type, key, default_value) takeField(list, #key, key);
#define PREF_ARRAY(type, key, first, last, default_value) \
    for (int i = (first); i <= (last); ++i) {             \
        takeField(list, #key, key[i], i);                 \
    }
#define PREF_BROADCAST(type, key, last, default_value) readWithBroadcast(list, #key, key);
#define PREF_GROUP(count) for (int i = 0; i < (count); ++i) {
#define PREF_GROUP_END() }
#define PREF_EACH(count, type, key, default_value) takeField(list, #key, key[i], i);
#define PREF_EACH_CLEARED(count, type, key, default_value) \
    key[i] = {};                                           \
    takeField(list, #key, key[i], i);
#define PREF_EACH_OUTPUTS(count, output, on_delay, off_delay, default_output, default_delay)    \
    readToolOutputs(list, i, tool_n_outputs[i], {#output, output[i]}, {#on_delay, on_delay[i]}, \
                    {#off_delay, off_delay[i]});
#define PREF_EACH_USAGE_TIME(count, key) raiseUsageTime(list, #key, i);
#define PREF_FALLBACK(key, indexed_key) \
    for (auto& element : indexed_key) { \
        takeField(list, #key, element); \
    }
#define PREF_IN(type, key, default_value, low, high) takeBounded(list, #key, key, low, high);
#define PREF_EACH_IN(count, type, key, default_value, low, high) \
    takeBounded(list, #key, key[i], low, high, i);
#define PREF_EACH_CLEARED_IN(count, type, key, default_value, low, high) \
    key[i] = {};                                                         \
    takeBounded(list, #key, key[i], low, high, i);
#include "config/prefs_keys.def"
}

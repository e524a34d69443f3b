// Saving and loading a storable file the size of the preferences: one object of 1,500 attributes
// (300 each of double, int, bool, string and point3d, stored as arrays with an index, as preference
// arrays are), compressed on disk. Both must stay well under 100 ms, since the program saves its
// preferences whenever the operator confirms a dialog.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "persistence/storable_libxml_file.h"
#include "platform/process.h"

namespace {

constexpr int kPerType = 300;

class bench_preferences : public storable {
  public:
    static storable_class record;

    double lengths[kPerType];
    int counts[kPerType];
    bool switches[kPerType];
    char names[kPerType][64];
    point3d points[kPerType];

    bench_preferences() {
        for (int i = 0; i < kPerType; ++i) {
            lengths[i] = i * 1.25;
            counts[i] = i * 7;
            switches[i] = i % 2 == 0;
            snprintf(names[i], sizeof names[i], "tool <%d> & holder", i);
            points[i] = {double(i), -0.5 * i, i % 3 ? 0.0 : 10.0};
        }
    }

    const storable_class& get_class() const override { return record; }

    std::unique_ptr<storable_attr_list> write_attributes() const override {
        auto attributes = std::make_unique<storable_attr_list>();
        for (int i = 0; i < kPerType; ++i) {
            attributes->add_double("length", lengths[i], i);
            attributes->add_int("count", counts[i], i);
            attributes->add_bool("switch", switches[i], i);
            attributes->add_string("name", names[i], i);
            attributes->add_point3d("point", points[i], i);
        }
        return attributes;
    }

    void read_attributes(storable_attr_list& attributes) override {
        for (int i = 0; i < kPerType; ++i) {
            attributes.get_double("length", &lengths[i], i);
            attributes.get_int("count", &counts[i], i);
            attributes.get_bool("switch", &switches[i], i);
            const char* text = nullptr;
            if (attributes.get_string("name", &text, i)) {
                snprintf(names[i], sizeof names[i], "%s", text);
            }
            attributes.get_point3d("point", &points[i], i);
        }
    }
};

storable_class bench_preferences::record("bench-preferences",
                                         [] { return static_cast<storable*>(new bench_preferences); });

// A file of the preferences' size in the temporary folder, removed when done.
struct preferences_file {
    std::string path = platform::makeTempFile("storable_xml_bench");
    ~preferences_file() { remove(path.c_str()); }
};

void BM_SavePreferencesSizedFile(benchmark::State& state) {
    preferences_file file;
    bench_preferences preferences;
    for (auto _ : state) {
        storable_libxml_file io(file.path.c_str());
        if (!io.write_object(&preferences)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}

void BM_LoadPreferencesSizedFile(benchmark::State& state) {
    preferences_file file;
    {
        bench_preferences preferences;
        storable_libxml_file io(file.path.c_str());
        if (!io.write_object(&preferences)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    for (auto _ : state) {
        storable_libxml_file io(file.path.c_str());
        std::unique_ptr<storable> loaded(io.read_single());
        if (!loaded) {
            state.SkipWithError("load failed");
            break;
        }
    }
}

BENCHMARK(BM_SavePreferencesSizedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPreferencesSizedFile)->Unit(benchmark::kMillisecond);

}  // namespace

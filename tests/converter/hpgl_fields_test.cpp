// The block reader of HPGL fields against the plain rule read one character at a time, over files
// long enough to cross many block boundaries, with overlong fields and runs of terminators.
#include "converter/hpgl_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

bool isTerminator(int c) {
    return c == ';' || c == '\n' || c == '\r';
}

// The rule itself: skip terminators, take up to the limit of other characters, consume one more.
std::vector<std::string> fieldsOneByOne(FILE* file) {
    std::vector<std::string> fields;
    for (;;) {
        std::string field;
        int c = getc(file);
        while (c != EOF && isTerminator(c)) {
            c = getc(file);
        }
        while (c != EOF && !isTerminator(c) && field.size() < kHpglFieldLimit) {
            field += char(c);
            c = getc(file);
        }
        if (field.empty()) {
            return fields;
        }
        fields.push_back(field.substr(0, field.find('\0')));  // a NUL ends the field's text
    }
}

std::vector<std::string> fieldsByBlocks(FILE* file) {
    std::vector<std::string> fields;
    HpglFieldReader reader(file);
    for (const char* field; (field = reader.next());) {
        fields.emplace_back(field);
    }
    return fields;
}

TEST(HpglFields, BlocksGiveTheFieldsOfCharacterByCharacterReading) {
    std::mt19937 engine(7);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> shortLength(0, 40);
    std::uniform_int_distribution<int> longLength(7990, 8010);
    std::uniform_int_distribution<int> letter('A', 'Z');
    const char terminators[] = {';', '\n', '\r'};
    testsupport::TempDir dir;
    for (size_t size : {size_t(0), size_t(5), size_t(3) << 20}) {
        std::string text;
        while (text.size() < size) {
            const int k = kind(engine);
            if (k < 30) {
                text += terminators[k % 3];
            } else {
                std::string field(size_t(k < 33 ? longLength(engine) : shortLength(engine)), 'x');
                for (char& c : field) {
                    c = k == 34 && &c == &field[field.size() / 2] ? '\0' : char(letter(engine));
                }
                text += field;
            }
        }
        const std::string path = dir.file("fields.plt");
        FILE* out = fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);

        FILE* in = fopen(path.c_str(), "rb");
        const std::vector<std::string> expected = fieldsOneByOne(in);
        rewind(in);
        const std::vector<std::string> got = fieldsByBlocks(in);
        fclose(in);
        ASSERT_EQ(got.size(), expected.size()) << size;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << "field " << i << " of a file of " << size;
        }
    }
}

}  // namespace

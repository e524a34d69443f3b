/*
 * Nodes go out through storable_libxml_file into a temporary folder and come back through
 * file_reader, so the tests check both the text on disk and the values in memory. Documents built
 * by hand from document and nodeObject feed the reader forms that the writer does not produce,
 * such as indented or malformed files. saveNode takes the ordinary path with a header, while
 * saveObject drives the steps of the back end itself. LANG and LC_ALL decide how strings are held
 * in memory, so tests that depend on this set them before they write or read. The messages of
 * failing calls are captured from stderr.
 */
#include <libxml/globals.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "persistence/storable_libxml_file.h"
#include "platform/process.h"
#include "tests/persistence/file_reader.h"
#include "tests/persistence/storable_test_classes.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::test_node;

// The file's text, decompressed when it is compressed.
std::string fileText(const std::string& path) {
    std::string text;
    int status = -1;
    // With -f, zcat copies input that is not gzip unchanged, so this works for compressed files
    // and for plain ones. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(platform::runProgramCapture({"zcat", "-f", path}, text, status));
    EXPECT_EQ(status, 0);
    return text;
}

// What another XML reader thinks of the file (the path goes to the shell as an argument).
bool xmllintAccepts(const std::string& path) {
    std::string output;
    int status = -1;
    // The argument after the script becomes $0, so the shell does not parse the path as code. A
    // pipeline ends with the status of its last command, so status is that of xmllint, which is
    // not 0 for a document it refuses.
    return platform::runProgramCapture({"/bin/sh", "-c", "zcat \"$0\" | xmllint --noout -", path}, output,
                                       status) &&
           status == 0;
}

// A plain document: the header announcing count objects (itself included), then objects.
std::string document(int count, const std::string& objects) {
    // The count must include the header: document(2, nodeObject(label)) announces the header and
    // one node. Passing a count that does not match the objects is how a test makes a truncated
    // file.
    return "<?xml version=\"1.0\"?>\n<storable-file><object id=\"0\" class=\"STORABLE-HEADER\">"
           "<int name=\"num-objects\">" +
           std::to_string(count) + "</int></object>" + objects + "</storable-file>\n";
}

// The id is fixed at 1, which differs from the 0 of the header, so a document has room for one
// such node.
std::string nodeObject(const std::string& attributes) {
    return "<object id=\"1\" class=\"storable-test-node\">" + attributes + "</object>";
}

// Saves one object of the given attributes through the back end's own steps, without a header.
void saveObject(storable_libxml& io, const std::vector<storable_attr>& attributes) {
    // The steps must come in this order: open, begin the object, write its attributes, end it,
    // close. The list may be empty because the object is written by hand. Its id 5 turns up again
    // in the text that the caller expects.
    col_list<storable> nothing;
    io.open_write(nothing);
    io.begin_object(5, "storable-test-node");
    for (const storable_attr& attr : attributes) {
        io.write_attribute(attr);
    }
    io.end_object();
    io.close_write();
}

// Saves node alone to path, as the programs save their tables.
void saveNode(test_node& node, const std::string& path) {
    storable_libxml_file out(path.c_str());
    // A failed ASSERT leaves just this helper, not the test that called it, which then goes on to
    // read the file.
    ASSERT_EQ(out.write_object(&node), 1);
}

TEST(StorableXmlFile, EveryAttributeTypeRoundTripsThroughAFile) {
    ScopedEnv lang("LANG", "en_US.UTF-8");
    TempDir dir;
    test_node target;
    test_node node;
    node.enabled = true;
    node.length = -1.25;
    node.tag = 42;
    node.number = -7;
    // The numbers chosen here are exact in binary and need no more than six decimals, so they
    // survive the way through text and can be compared with ==.
    node.origin = {1.5, -2, 0.25};
    // The target has to be saved in the same list. The pointer is stored as an id, and the reader
    // can turn it back into an address just when the object with that id is in the file.
    node.link = &target;
    // The label holds the characters that are markup in XML, so it comes back intact only if
    // escaping and unescaping match.
    snprintf(node.label, sizeof node.label, "a<b & c > \"q\" 'x'");
    col_list<storable> list;
    list.append(&node);
    list.append(&target);
    storable_libxml_file out(dir.file("nodes.xml").c_str());
    ASSERT_EQ(out.write(list), 1);
    EXPECT_EQ(xmlKeepBlanksDefaultValue, 1);  // each write leaves it on, each read off

    // Taken before the read, because ids come back raised by the value the counter had at that
    // moment. With an offset of 10, the tag 42 reads as 52, while the plain int -7 stays as it is.
    int offset = g_storable_next_id;
    file_reader in(dir.file("nodes.xml"));
    ASSERT_EQ(in.read(true), 1);
    EXPECT_EQ(xmlKeepBlanksDefaultValue, 0);
    ASSERT_EQ(in.objects.count, 2);
    test_node& read = in.node(0);
    EXPECT_EQ(read.id, node.id + offset);
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.length, -1.25);
    EXPECT_EQ(read.tag, 42 + offset);  // identifiers are shifted like ids
    EXPECT_EQ(read.number, -7);
    EXPECT_EQ(read.origin.x, 1.5);
    EXPECT_EQ(read.origin.y, -2);
    EXPECT_EQ(read.origin.z, 0.25);
    EXPECT_EQ(read.link, &in.node(1));
    EXPECT_STREQ(read.label, node.label);
    EXPECT_STREQ(in.date_created, out.date_created);
}

// XML cannot hold control characters: such a text fails the write and the file written before stays
// whole, instead of a file that never reads. (Bytes that are no UTF-8 where texts are UTF-8 in memory
// are written as Latin-1, see the round-trip tests.)
TEST(StorableXmlFile, TextXmlCannotHoldFailsTheWriteAndKeepsTheOldFile) {
    ScopedEnv lang("LANG", "en_US.UTF-8");
    TempDir dir;
    const std::string path = dir.file("node.xml");
    test_node node;
    snprintf(node.label, sizeof node.label, "first");
    ASSERT_EQ(storable_libxml_file(path.c_str()).write_object(&node), 1);
    // The raw compressed bytes are kept, so the later comparison shows that the file was left
    // alone and not merely rewritten with equal content.
    const std::string before = testsupport::readFile(path);

    // One label has good text before the forbidden character and the other consists of nothing
    // else, so neither a good beginning nor a short text gets through.
    for (const char* label : {"bell\x07", "\x01"}) {
        snprintf(node.label, sizeof node.label, "%s", label);
        testing::internal::CaptureStderr();
        EXPECT_EQ(storable_libxml_file(path.c_str()).write_object(&node), 0) << label;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Cannot store attribute 'label': its text holds characters XML cannot hold\n");
        EXPECT_EQ(testsupport::readFile(path), before) << label;
    }
}

TEST(StorableXmlFile, FileIsCompressedXmlThatOtherReadersAccept) {
    TempDir dir;
    test_node node;
    snprintf(node.label, sizeof node.label, "one\r\ntwo\nend");
    saveNode(node, dir.file("node.xml"));

    std::string bytes = testsupport::readFile(dir.file("node.xml"));
    ASSERT_GE(bytes.size(), 2u);
    // These are the two bytes that begin gzip data.
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
    EXPECT_TRUE(xmllintAccepts(dir.file("node.xml")));
    // Both characters are written as the reference &#10;, so the CR LF pair becomes two of them. A
    // bare carriage return would be turned into a line feed by an XML parser anyway.
    EXPECT_NE(fileText(dir.file("node.xml")).find("<string name=\"label\">one&#10;&#10;two&#10;end</string>"),
              std::string::npos);

    // Carriage return and line feed each come back as a line feed.
    file_reader in(dir.file("node.xml"));
    storable* read = in.read_single();
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(static_cast<test_node*>(read)->label, "one\n\ntwo\nend");
}

TEST(StorableXmlFile, ElementsFollowTheAttributeType) {
    const struct {
        // The braces give name, value text and type, then index and subindex, where -1 stands for
        // none. Index 2 with subindex -1 writes just index="2". Index -1 with subindex 4 writes
        // neither, since a subindex needs an index beside it. Index 0 is a real index and is
        // written.
        storable_attr attr;
        // The expected text also shows how values are rewritten. A z of zero is left out, as is
        // one that the value lacks, and coordinates get six decimals. In strings &nbsp; becomes a
        // line feed, known entities stay escaped, and an unknown one such as &copy; has its
        // ampersand escaped.
        const char* element;
    } rows[] = {
        {{"enabled", "True", "bool"}, R"(<bool name="enabled">True</bool>)"},
        {{"length", "1.500000", "double"}, R"(<double name="length">1.500000</double>)"},
        {{"tag", "7", "identifier"}, R"(<identifier name="tag">7</identifier>)"},
        {{"axis", "3", "int", 2, -1}, R"(<int name="axis" index="2">3</int>)"},
        {{"axis", "4", "int", -1, 4}, R"(<int name="axis">4</int>)"},
        {{"grid", "5", "int", 0, 4}, R"(<int name="grid" index="0" subindex="4">5</int>)"},
        {{"link", "12", "pointer"}, R"(<pointer name="link" idref="12"/>)"},
        {{"flat", "(1.000000,2.000000,0.000000)", "point3d"},
         R"(<point3d name="flat" x="1.000000" y="2.000000"/>)"},
        {{"tilted", "(1,2,-0.5)", "point3d"},
         R"(<point3d name="tilted" x="1.000000" y="2.000000" z="-0.500000"/>)"},
        {{"short", "(1,2)", "point3d"}, R"(<point3d name="short" x="1.000000" y="2.000000"/>)"},
        {{"label", "a&lt;b &amp; c &gt; \"q\"", "string"},
         R"(<string name="label">a&lt;b &amp; c &gt; "q"</string>)"},
        {{"lines", "one&nbsp;&nbsp;two", "string"}, R"(<string name="lines">one&#10;&#10;two</string>)"},
        {{"other", "&copy; & x", "string"}, R"(<string name="other">&amp;copy; &amp; x</string>)"},
        {{"empty", "", "string"}, R"(<string name="empty"/>)"},
    };
    std::vector<storable_attr> attributes;
    std::string elements;
    // The rows become attributes of a single object, so one comparison of the file checks the form
    // of the elements and their order too.
    for (const auto& row : rows) {
        attributes.push_back(row.attr);
        elements += row.element;
    }
    std::string root = "<storable-file><object id=\"5\" class=\"storable-test-node\">" + elements +
                       "</object></storable-file>\n";

    TempDir dir;
    storable_libxml_file file(dir.file("form.xml").c_str());
    saveObject(file, attributes);
    // close_write has to bring the back end back to idle, which shows that the steps were
    // completed.
    EXPECT_EQ(file.state, storable_io::state_idle);
    EXPECT_EQ(fileText(dir.file("form.xml")), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + root);

    // On an open stream: no encoding declaration, no compression.
    FILE* stream = fopen(dir.file("stream.xml").c_str(), "w");
    ASSERT_NE(stream, nullptr);
    storable_libxml_file onStream(stream);
    saveObject(onStream, attributes);
    // The stream belongs to the test. It must be closed before the file is read, so that text
    // still in its buffer reaches the disk.
    fclose(stream);
    EXPECT_EQ(onStream.state, storable_io::state_idle);
    EXPECT_EQ(testsupport::readFile(dir.file("stream.xml")), "<?xml version=\"1.0\"?>\n" + root);
    testing::internal::CaptureStderr();
    EXPECT_EQ(onStream.read(true), 0);  // it has no path to read
    testing::internal::GetCapturedStderr();
}

// text without its line breaks and the spaces that begin each line.
std::string withoutLineIndentation(const std::string& text) {
    std::string compact;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // Looking one character ahead leaves i on the last space, and the loop's own increment
            // then moves to the first character to keep. "<a>\n  <b>" becomes "<a><b>", while the
            // space in "two words" stays because no line break comes before it.
            while (i + 1 < text.size() && text[i + 1] == ' ') {
                ++i;
            }
        } else {
            compact += text[i];
        }
    }
    return compact;
}

TEST(StorableXmlFile, IndentedFileReadsLikeACompactOne) {
    // The header announces 4: itself and three nodes. The nodes cover an object with attributes,
    // one that holds nothing but whitespace, and one whose point is written as text instead of as
    // x and y.
    const std::string indented =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<storable-file>\n"
        "  <object id=\"0\" class=\"STORABLE-HEADER\">\n"
        "    <int name=\"num-objects\">4</int>\n"
        "  </object>\n"
        "  <object id=\"1\" class=\"storable-test-node\">\n"
        "    <bool name=\"enabled\">True</bool>\n"
        "    <point3d name=\"origin\" x=\"1\" y=\"2\"/>\n"
        "    <pointer name=\"link\" idref=\"2\"/>\n"
        "    <string name=\"label\">two words</string>\n"
        "  </object>\n"
        "  <object id=\"2\" class=\"storable-test-node\">\n"
        "  </object>\n"
        "  <object id=\"3\" class=\"storable-test-node\">\n"
        "    <point3d name=\"origin\">[4;5;6]</point3d>\n"
        "  </object>\n"
        "</storable-file>\n";
    const std::string compact = withoutLineIndentation(indented);
    TempDir dir;
    // The same expectations run on both texts, so whitespace between elements must not be taken
    // for an object or an attribute.
    for (const std::string& text : {indented, compact}) {
        ASSERT_TRUE(testsupport::writeFile(dir.file("hand.xml"), text));
        file_reader in(dir.file("hand.xml"));
        ASSERT_EQ(in.read(true), 1) << text;
        ASSERT_EQ(in.objects.count, 3);
        const test_node& first = in.node(0);
        EXPECT_TRUE(first.enabled);
        EXPECT_EQ(first.origin.x, 1);
        EXPECT_EQ(first.origin.y, 2);
        EXPECT_EQ(first.origin.z, 0);  // no z: 0
        EXPECT_EQ(first.link, &in.node(1));
        EXPECT_STREQ(first.label, "two words");
        EXPECT_FALSE(in.node(1).enabled);   // an object of whitespace has no attributes
        EXPECT_EQ(in.node(2).origin.z, 6);  // a point without x reads its text
    }
}

TEST(StorableXmlFile, MalformedDocumentsFailWithTheirMessage) {
    const struct {
        std::string text;
        // A message is compared with everything written to stderr, so a second message would fail
        // the row as well. For null rows the failed read is enough, because the wording belongs to
        // the library.
        const char* message;  // null: libxml2 speaks for itself
    } rows[] = {
        {"<?xml version=\"1.0\"?>\n<other/>\n", "Cannot find root element!\n"},
        {"<?xml version=\"1.0\"?>\n<storable-file/>\n", "Root element has no children!\n"},
        {"<storable-file><thing/></storable-file>", "Not an object: 'thing'\n"},
        {"<storable-file>\n</storable-file>", "Empty object\n"},
        {document(2, ""), "Empty object\n"},
        {"<storable-file><object class=\"x\"/></storable-file>", "Object without an ID!\n"},
        {"<storable-file><object id=\"0\"/></storable-file>", "Object 0 without a class name!\n"},
        {"<storable-file><object id=\"0\" class=\"STORABLE-HEADER\"><int>2</int></object></storable-file>",
         "Attribute int without a name in object 0 !\n"},
        {document(2, "<object id=\"3\" class=\"storable-test-node\"><pointer name=\"link\"/></object>"),
         "Attribute pointer without a value in object 3 !\n"},
        {"<storable-file><object", nullptr},
        {"", nullptr},
    };
    TempDir dir;
    for (const auto& row : rows) {
        ASSERT_TRUE(testsupport::writeFile(dir.file("bad.xml"), row.text));
        file_reader in(dir.file("bad.xml"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(in.read(true), 0) << row.text;
        std::string said = testing::internal::GetCapturedStderr();
        if (row.message) {
            EXPECT_EQ(said, row.message) << row.text;
        }
    }
    // A file that does not exist has to fail like a malformed one. Its message is captured to keep
    // it out of the test output and is not compared.
    file_reader missing(dir.file("missing.xml"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(missing.read(true), 0);
    testing::internal::GetCapturedStderr();
}

// Each form a line break may take in a file reads as a line feed, among them the undeclared
// entity reference that earlier writers left behind.
TEST(StorableXmlFile, OlderLineBreakFormsReadAsLineFeeds) {
    // The second form reaches the reader as the literal text &nbsp; once the parser has resolved
    // &amp;, so it has to be replaced after parsing. The last two are ordinary XML for a line
    // feed.
    const char* forms[] = {"a&nbsp;b", "a&amp;nbsp;b", "a\nb", "a&#10;b"};
    TempDir dir;
    for (const char* form : forms) {
        std::string label = std::string("<string name=\"label\">") + form + "</string>";
        ASSERT_TRUE(testsupport::writeFile(dir.file("old.xml"), document(2, nodeObject(label))));
        file_reader in(dir.file("old.xml"));
        storable* read = in.read_single();
        ASSERT_NE(read, nullptr) << form;
        EXPECT_STREQ(static_cast<test_node*>(read)->label, "a\nb") << form;
    }
}

TEST(StorableXmlFile, LangDecidesWhetherStringsAreLatin1InMemory) {
    // The same word in two encodings: the accented letter takes two bytes in UTF-8 and one in
    // Latin-1.
    const std::string utf8 = "caf\xc3\xa9";
    const std::string latin1 = "caf\xe9";
    const struct {
        std::optional<std::string> lang;
        std::optional<std::string> lcAll;
        std::string inMemory;
    } rows[] = {
        {"en_US.UTF-8", std::nullopt, utf8},
        {"en_US.utf8", std::nullopt, latin1},  // only the exact text UTF-8 counts
        {std::nullopt, std::nullopt, latin1},
        {std::nullopt, "C.UTF-8", utf8},
        {"C", "en_US.UTF-8", latin1},  // LANG decides when it is set
    };
    TempDir dir;
    for (const auto& row : rows) {
        ScopedEnv lang("LANG", row.lang);
        ScopedEnv lcAll("LC_ALL", row.lcAll);
        test_node node;
        snprintf(node.label, sizeof node.label, "%s", row.inMemory.c_str());
        saveNode(node, dir.file("lang.xml"));
        // The file holds UTF-8 whatever the environment says. Only the text in memory differs, so
        // the conversion happens on the way out and again on the way in.
        EXPECT_NE(fileText(dir.file("lang.xml")).find(">" + utf8 + "</string>"), std::string::npos);

        file_reader in(dir.file("lang.xml"));
        storable* read = in.read_single();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<test_node*>(read)->label, row.inMemory);
    }

    // A character beyond Latin-1 stays UTF-8 rather than being lost.
    ScopedEnv noLang("LANG", std::nullopt);
    ScopedEnv noLcAll("LC_ALL", std::nullopt);
    // The euro sign is U+20AC, three bytes in UTF-8, and Latin-1 ends at U+00FF. With both
    // variables unset the reader would otherwise convert to Latin-1.
    const std::string euro = "\xe2\x82\xac";
    ASSERT_TRUE(testsupport::writeFile(
        dir.file("euro.xml"), document(2, nodeObject("<string name=\"label\">" + euro + "</string>"))));
    file_reader in(dir.file("euro.xml"));
    storable* read = in.read_single();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<test_node*>(read)->label, euro);
}

}  // namespace

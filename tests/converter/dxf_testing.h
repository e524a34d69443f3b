// Reading filter documents in the tests: a document is written from its sections into a scratch
// folder and read back with the reader, the shapes coming back as point vectors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "converter/dxf_document.h"
#include "persistence/dxf_namespace.h"
#include "tests/converter/point_testing.h"
#include "tests/support/temp_dir.h"

// An ASCII DXF drawing of the given group code and value pairs, for the real filter.
inline std::string dxfDrawing(const std::vector<std::pair<int, std::string>>& pairs) {
    std::string drawing;
    for (const auto& [code, value] : pairs) {
        drawing += std::to_string(code) + "\n" + value + "\n";
    }
    return drawing;
}

struct ReadShape {
    PointVector points;
    int color = 0;
    int kind = 0;
};

inline std::vector<ReadShape> shapesOf(const CnvDxfShapes& shapes) {
    std::vector<ReadShape> out;
    for (const CnvDxfShape& shape : shapes) {
        out.push_back({PointVector(shape->points, shape->points + shape->count), shape->color, shape->kind});
    }
    return out;
}

// A filter document holding the header variables, tables and blocks given as XML text and the
// entities section.
inline std::string dxfDocument(const std::string& entities, const std::string& otherSections = "") {
    return std::string("<?xml version=\"1.0\"?>\n<dxf:file xmlns:dxf=\"") + kDxfNamespaceUri + "\">" +
           otherSections + "<dxf:section name=\"entities\">" + entities + "</dxf:section></dxf:file>\n";
}

inline std::string dxfHeader(const std::string& variables) {
    return "<dxf:section name=\"header\">" + variables + "</dxf:section>";
}

inline std::string dxfLayers(const std::string& layers) {
    return "<dxf:section name=\"tables\"><dxf:table name=\"layer\">" + layers + "</dxf:table></dxf:section>";
}

inline std::string dxfBlocks(const std::string& blocks) {
    return "<dxf:section name=\"blocks\">" + blocks + "</dxf:section>";
}

// The shapes of a document's entities; the messages the reader wrote land in messages when given.
inline std::vector<ReadShape> readDxfDocument(const std::string& document, std::string* messages = nullptr) {
    testsupport::TempDir dir;
    const std::string path = dir.file("drawing.xml");
    testsupport::writeFile(path, document);
    testing::internal::CaptureStderr();
    const std::optional<CnvDxfShapes> shapes = cnvReadDxfXml(path, kCnvDxfEntityQuery, false, nullptr);
    const std::string written = testing::internal::GetCapturedStderr();
    if (messages) {
        *messages = written;
    }
    return shapes ? shapesOf(*shapes) : std::vector<ReadShape>{};
}

inline std::vector<ReadShape> readDxfEntities(const std::string& entities,
                                              const std::string& otherSections = "",
                                              std::string* messages = nullptr) {
    return readDxfDocument(dxfDocument(entities, otherSections), messages);
}

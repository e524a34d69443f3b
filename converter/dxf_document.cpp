#include "converter/dxf_document.h"

#include <libxml/parser.h>
#include <libxml/xpathInternals.h>
#include <unistd.h>

#include <cstdio>

#include "converter/cnv_globals.h"
#include "converter/dxf_text.h"
#include "geometry/matrix4.h"
#include "persistence/dxf_namespace.h"
#include "platform/process.h"

namespace {

constexpr char kInsunitsQuery[] = "/dxf:file/dxf:section[@name=\"header\"]/dxf:variable[@name=\"$INSUNITS\"]";
constexpr int kMillimetres = 4;

// Millimetres per drawing unit, by insertion-units code 1 to 20.
constexpr double kUnitFactors[] = {
    25.4,  304.8, 1609344.0, 1.0,   10.0,    1000.0,   1000000.0, 2.54e-05,     0.0254,       914.4,
    1e-07, 1e-06, 0.001,     100.0, 10000.0, 100000.0, 1e12,      1.4959787e14, 9.4605284e18, 3.0856776e19};

// The `flags` of the first node the query selects; false when it selects none.
bool variableFlags(xmlXPathContextPtr xpath, const char* query, int& flags) {
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query), xpath);
    const bool found =
        result && result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr > 0;
    if (found) {
        flags = dxfTruncate(getNumberAttr(result->nodesetval->nodeTab[0], "flags", 0));
    }
    xmlXPathFreeObject(result);
    return found;
}

// The document's own "dxf" declaration, the registered URI and the entities, once the document is
// open; none after a message.
std::optional<CnvDxfShapes> readDocument(xmlDocPtr doc, const std::string& xmlPath, const char* entityQuery,
                                         bool drawText, col_list<DxfText>* texts) {
    xmlNsPtr declared = xmlSearchNs(doc, xmlDocGetRootElement(doc), BAD_CAST kDxfNamespacePrefix);
    if (!declared) {
        fprintf(stderr, "Cannot find dxf namespace in document '%s'\n", xmlPath.c_str());
        return std::nullopt;
    }
    xmlXPathContextPtr xpath = xmlXPathNewContext(doc);
    if (!xpath) {
        fprintf(stderr, "Cannot create xpath context for document '%s'\n", xmlPath.c_str());
        return std::nullopt;
    }
    if (xmlXPathRegisterNs(xpath, BAD_CAST kDxfNamespacePrefix, BAD_CAST kDxfNamespaceUri) != 0) {
        fputs("Cannot register namespace 'dxf'\n", stderr);
        xmlXPathFreeContext(xpath);
        return std::nullopt;
    }
    const int units = cnvReadDxfUnits(xpath);
    // From here on the prefix means what the document declares it to mean.
    xmlNsPtr namespaces[] = {declared};
    xpath->namespaces = namespaces;
    xpath->nsNr = 1;
    CnvDxfContext context;
    context.xpath = xpath;
    context.drawText = drawText;
    context.texts = texts;
    CnvDxfShapes shapes = cnvReadDxfEntities(context, entityQuery);
    if (units != 0 && units != kMillimetres) {
        cnvApplyDxfUnits(units, shapes);
    }
    xpath->namespaces = nullptr;
    xpath->nsNr = 0;
    xmlXPathFreeContext(xpath);
    return shapes;
}

// The shapes become converter polylines; their colour's low 8 bits are the pen.
void addPolylines(const CnvDxfShapes& shapes) {
    for (const CnvDxfShape& shape : shapes) {
        auto* line = new VCnvPolyline(shape->count, shape->points);
        line->setPen(shape->color);
        g_loose_polylines.append(line);
    }
}

}  // namespace

// $LUNITS is the format lengths are shown in (2, decimal, in nearly every drawing), not their unit:
// taken as a units code it made every ordinary drawing 304.8 times too large.
int cnvReadDxfUnits(xmlXPathContextPtr xpath) {
    int code = 0;
    if (!variableFlags(xpath, kInsunitsQuery, code)) {
        code = 0;
    }
    return code;
}

void cnvApplyDxfUnits(int code, CnvDxfShapes& shapes) {
    if (code < 1 || code > 20) {
        return;
    }
    const double f = kUnitFactors[code - 1];
    Matrix4 scale = Matrix4::identity();
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = f;
    for (CnvDxfShape& shape : shapes) {
        for (int i = 0; i < shape->count; ++i) {
            scale.transformPoint(shape->points[i], shape->points[i]);
        }
    }
}

std::optional<CnvDxfShapes> cnvReadDxfXml(const std::string& xmlPath, const char* entityQuery, bool drawText,
                                          col_list<DxfText>* texts) {
    // The filter's "dxf:3dface" draws a namespace warning from the parser; the reader's own messages
    // are the ones that count.
    xmlDocPtr doc =
        xmlReadFile(xmlPath.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        fprintf(stderr, "Error parsing document '%s'\n", xmlPath.c_str());
        return std::nullopt;
    }
    std::optional<CnvDxfShapes> shapes = readDocument(doc, xmlPath, entityQuery, drawText, texts);
    xmlFreeDoc(doc);
    return shapes;
}

void cnvReadDxfFile(const std::string& inputPath) {
    const std::string xmlPath = platform::makeTempFile("kelvane_dxf_");
    if (xmlPath.empty()) {
        perror("Error: cannot make a temporary file for the DXF filter");
        return;
    }
    // Shown as the command line it stands for; the filter gets each path as one argument, so no
    // path can run anything.
    fprintf(stderr, "cmd=dxf2xml \"%s\" \"%s\"\n", inputPath.c_str(), xmlPath.c_str());
    platform::runProgram({"dxf2xml", inputPath, xmlPath});
    const bool drawText = g_cnv_prefs && g_cnv_prefs->read_dxf_text;
    const std::optional<CnvDxfShapes> shapes =
        cnvReadDxfXml(xmlPath, kCnvDxfEntityQuery, drawText, drawText ? &g_dxf_texts : nullptr);
    unlink(xmlPath.c_str());
    if (shapes) {
        addPolylines(*shapes);
    }
    if (drawText) {
        cnvAddDxfTextPoints(g_dxf_texts);
    }
}

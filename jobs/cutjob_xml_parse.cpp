// Cut jobs come from files the operator picks and from the production server, so the document is
// parsed as plain data (see xml_document.h).
#include "jobs/job.h"
#include "jobs/xml_document.h"

namespace {

bool readParsed(Job& job, XmlDocument document) {
    if (!document) {
        return false;
    }
    job.readCutJobXml(document.get());
    return true;
}

}  // namespace

bool Job::readCutJobXmlBuffer(const char* data, size_t length) {
    return readParsed(*this, parseXmlData(data, length, nullptr));
}

bool Job::readCutJobXmlFile(const char* path) {
    return readParsed(*this, parseXmlDataFile(path));
}

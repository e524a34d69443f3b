// The namespace of the documents that the DXF filter (dxf2xml) writes and that both DXF readers query.
//
// The filter declares it on the root element with the prefix "dxf"; a reader registers the same URI
// for its XPath queries, so the two can never drift apart.
#pragma once

#include <cstring>

inline constexpr char kDxfNamespaceUri[] = "urn:qorcontrol:dxf";
inline constexpr char kDxfNamespacePrefix[] = "dxf";

// The element name a reader should compare. An entity whose name starts with a digit ("3dface") is no
// valid local name, so libxml2 keeps such an element as "dxf:3dface" outside any namespace, with a
// namespace warning; the part after the prefix is the entity's name all the same.
inline const char* dxfElementName(const char* name) {
    const size_t prefixLength = sizeof(kDxfNamespacePrefix) - 1;
    if (std::strncmp(name, kDxfNamespacePrefix, prefixLength) == 0 && name[prefixLength] == ':') {
        return name + prefixLength + 1;
    }
    return name;
}

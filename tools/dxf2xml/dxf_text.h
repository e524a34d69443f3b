// Text values of a drawing turned into UTF-8 that XML can hold.
//
// Drawings before AutoCAD 2007's format (version codes below "AC1021") hold text in the code page
// their header names ($DWGCODEPAGE), with "\U+XXXX" for characters outside it; newer ones hold UTF-8.
// Text that is valid UTF-8 stays as it is: many writers put UTF-8 into older formats whatever code
// page they name, and text in a code page is almost never valid UTF-8 by chance. Other text of an
// older drawing is converted from its code page. Whatever is still no valid UTF-8, and characters
// that XML 1.0 cannot hold, become U+FFFD, so the document always parses.
#pragma once

#include <iconv.h>

#include <string>

class DxfTextDecoder {
  public:
    DxfTextDecoder() = default;
    ~DxfTextDecoder();
    DxfTextDecoder(const DxfTextDecoder&) = delete;
    DxfTextDecoder& operator=(const DxfTextDecoder&) = delete;

    // The header's $ACADVER and $DWGCODEPAGE, in either order; an unknown code page converts nothing.
    void setVersion(const std::string& version);
    void setCodePage(const std::string& codePage);

    std::string decode(const std::string& raw);

  private:
    void openConverter();
    std::string fromCodePage(const std::string& raw);

    bool legacy_ = true;
    std::string codePage_;
    iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

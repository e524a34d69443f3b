// The converter's settings: one persistent object of class "qorcnv-config", read once at start from
// c:/vantrel/etc/kelvane.xml (or made with its defaults) and never written back.
#pragma once

#include "persistence/storable.h"

struct CnvSettings {
    bool sort_tools = false;          // order each part's lines by pen, ascending
    bool inv_sort_tools = true;       // without sort_tools: by pen, descending
    bool keep_entry_point = true;     // closed lines keep their start points
    bool optimize_part_lines = true;  // within a pen, nearest next start first
    bool start_on_ur = false;         // outlines start nearest the upper right corner
    bool sort_parts = false;          // parts by the right edge of their box, not by outline id
    bool xml_output = false;          // write a cut job instead of HPGL
    bool output_pick_info = false;    // pick information from the lines of pen pick_info_color
    int pick_info_color = -1;         // only 0 or more takes effect
    double common_cut_tol = 0.1;      // the common cut runs only when greater than 0
    bool vedevi_cut = false;          // frasle cutting
    bool read_dxf_text = false;       // DXF text entities join the drawing
};

class VPrefs : public storable, public CnvSettings {
  public:
    static storable_class record;  // "qorcnv-config"
    static storable* create();

    const storable_class& get_class() const override { return record; }
    // The converter never writes its settings: no attribute list.
    std::unique_ptr<storable_attr_list> write_attributes() const override { return nullptr; }
    // Back to the defaults (the pick-info pair, which has none, keeps its values), then every key
    // the list holds.
    void read_attributes(storable_attr_list& attributes) override;
};

/*
 * Ties the stored class name "qorcnv-config" to a factory for settings objects and loads such an
 * object's fields from an attribute list.
 */
#include "converter/cnv_prefs.h"

storable_class VPrefs::record("qorcnv-config", &VPrefs::create);

storable* VPrefs::create() {
    return new VPrefs;
}

void VPrefs::read_attributes(storable_attr_list& attributes) {
    // Saved first because the assignment below overwrites the whole CnvSettings base at once; the
    // cast keeps it away from the storable base. A pick_info_color of 3 is therefore still 3 when
    // the keys are read.
    const bool pickInfo = output_pick_info;
    const int pickColor = pick_info_color;
    static_cast<CnvSettings&>(*this) = CnvSettings();
    output_pick_info = pickInfo;
    pick_info_color = pickColor;

    attributes.get_bool("sort_tools", &sort_tools);
    attributes.get_bool("keep_entry_point", &keep_entry_point);
    attributes.get_bool("inv_sort_tools", &inv_sort_tools);
    attributes.get_bool("optimize_part_lines", &optimize_part_lines);
    attributes.get_bool("start_on_ur", &start_on_ur);
    attributes.get_bool("sort_parts", &sort_parts);
    attributes.get_bool("xml_output", &xml_output);
    attributes.get_bool("output_pick_info", &output_pick_info);
    attributes.get_int("pick_info_color", &pick_info_color);
    attributes.get_double("common_cut_tol", &common_cut_tol);
    attributes.get_bool("vedevi_cut", &vedevi_cut);
    attributes.get_bool("read_dxf_text", &read_dxf_text);
}

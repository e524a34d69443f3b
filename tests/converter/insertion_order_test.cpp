// Part building's sorts in time n log n must leave the lists exactly as col_list::sort's insertion sort
// does, also where its comparators are no strict orders: areas equal within 1e-6, right edges less
// than one unit apart, open lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "converter/part_building.h"
#include "tests/converter/cnv_pass_testing.h"

namespace {

// The items as the list sort with compare leaves them, and as sort does.
template <typename T, typename Compare, typename Sort>
void expectSameOrder(const std::vector<T*>& items, Compare compare, Sort sort) {
    col_list<T> bySort;
    col_list<T> byList;
    for (T* item : items) {
        bySort.append(item);
        byList.append(item);
    }
    byList.sort(compare);
    sort(bySort);
    std::vector<T*> sorted[2];
    cnvForEach(byList, [&sorted](T& item) { sorted[0].push_back(&item); });
    cnvForEach(bySort, [&sorted](T& item) { sorted[1].push_back(&item); });
    EXPECT_EQ(sorted[1], sorted[0]);
    EXPECT_EQ(bySort.current, bySort.first);
}

}  // namespace

TEST(CnvInsertionOrder, LinesByAreaComeOutAsTheListSortLeavesThem) {
    std::mt19937 engine(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<VCnvPolyline>> owned;
        std::vector<VCnvPolyline*> lines;
        for (int i = 0; i < 300; ++i) {
            // Areas bunched 0.4e-6 apart, so that chains of near ties form; some open, one no number.
            const double side = 10 + 1e-7 * double(engine() % 40);
            owned.emplace_back(newCnvLine(engine() % 5 == 0 ? PointVector{{0, 0, 0}, {side, 0, 0}}
                                                            : rectangle(0, 0, side, 10)));
            owned.back()->area();
            if (i == 150) {
                owned.back()->VPolyline::area = NAN;
            }
            lines.push_back(owned.back().get());
        }
        SCOPED_TRACE(round);
        expectSameOrder(lines, cnvCompareByArea, cnvSortByArea);
    }
}

TEST(CnvInsertionOrder, PartsByRightEdgeOrIdComeOutAsTheListSortLeavesThem) {
    std::mt19937 engine(8);
    std::vector<CnvPart> parts(400);
    std::vector<std::unique_ptr<VCnvPolyline>> outlines;
    std::vector<CnvPart*> items;
    for (CnvPart& part : parts) {
        part.box_max.x = 0.3 * double(engine() % 50);  // edges 0.3 apart: chains of ties within 1
        outlines.emplace_back(newCnvLine(rectangle(0, 0, 1, 1), 1, int(engine() % 100) - 1));
        part.outline = outlines.back().get();
        items.push_back(&part);
    }
    expectSameOrder(items, cnvComparePartRight, cnvSortPartsByRight);
    expectSameOrder(items, cnvComparePartId, cnvSortPartsById);
}

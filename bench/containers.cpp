// The library's containers against the standard ones on the same work: appending N pointers,
// walking them, building a sorted sequence by sorted insertion, and sorting.
#include "persistence/col_array.h"
#include "persistence/col_list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <list>
#include <random>
#include <vector>

namespace {

// The containers hold pointers to these, never the items themselves. The vector from make_items
// owns them, so in each benchmark it is declared before the container and outlives it.
struct Item {
    int key;
};

// Three-way order for the library's containers: negative when a sorts before b, zero for equal
// keys. Keys 3 and 7 give -4. The subtraction cannot overflow because make_items keeps keys within
// 0 to 999; wider keys would need a real comparison.
int by_key(const Item* a, const Item* b) {
    return a->key - b->key;
}
// The same order as by_key in the form the standard algorithms need, a strict "less than" that is
// false for equal keys. Change the two together, or the containers no longer do the same work.
bool key_less(const Item* a, const Item* b) {
    return a->key < b->key;
}

// N items with random keys, the same for every benchmark of a size.
std::vector<Item> make_items(benchmark::State& state) {
    // The fixed seed makes each call draw the same sequence, so all containers get equal input in
    // equal order.
    std::mt19937 random(42);
    // Sized once and not grown afterwards, so the addresses the benchmarks take of its elements
    // stay valid.
    std::vector<Item> items(state.range(0));
    for (Item& item : items) {
        // With only 1000 possible keys, the 4096-item size must contain duplicates, so sorting and
        // sorted insertion also meet equal keys.
        item.key = static_cast<int>(random() % 1000);
    }
    return items;
}

// Two sizes, each timed briefly, so the whole comparison runs in a few seconds.
void sizes(benchmark::internal::Benchmark* bench) {
    // Each Arg becomes the state.range(0) that make_items reads as its item count.
    bench->Arg(256)->Arg(4096)->MinTime(0.02);
}

void BM_AppendColList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        // Built and destroyed inside the loop, so each iteration starts empty and the timing
        // covers setup and teardown as well as the appends.
        col_list<Item> list;
        for (Item& item : items) {
            list.append(&item);
        }
        benchmark::DoNotOptimize(list.first);
    }
}

void BM_AppendStdList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        std::list<Item*> list;
        for (Item& item : items) {
            list.push_back(&item);
        }
        benchmark::DoNotOptimize(list.front());
    }
}

void BM_AppendColArray(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        col_array<Item> array;
        for (Item& item : items) {
            array.append(&item);
        }
        benchmark::DoNotOptimize(array.items);
    }
}

void BM_AppendStdVector(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        // No reserve, so the reallocations of a growing vector are part of the measured cost.
        std::vector<Item*> vector;
        for (Item& item : items) {
            vector.push_back(&item);
        }
        benchmark::DoNotOptimize(vector.data());
    }
}

// Walks the ring by the cursor, the way the library's own lookups do.
void BM_WalkColList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    col_list<Item> list;
    for (Item& item : items) {
        list.append(&item);
    }
    // The list is filled once above; only the walks are timed.
    for (auto _ : state) {
        long sum = 0;
        // The cursor is not reset between iterations. After count steps round the ring it is back
        // where it started, so each pass visits every item once.
        for (int i = 0; i < list.count; ++i, list.current = list.current->next) {
            sum += list.get_current()->key;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_WalkStdList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    std::list<Item*> list;
    for (Item& item : items) {
        list.push_back(&item);
    }
    for (auto _ : state) {
        long sum = 0;
        for (const Item* item : list) {
            sum += item->key;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_WalkColArray(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    col_array<Item> array;
    for (Item& item : items) {
        array.append(&item);
    }
    for (auto _ : state) {
        long sum = 0;
        for (unsigned i = 0; i < array.count; ++i) {
            sum += array[i]->key;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_WalkStdVector(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    std::vector<Item*> vector;
    for (Item& item : items) {
        vector.push_back(&item);
    }
    for (auto _ : state) {
        long sum = 0;
        for (const Item* item : vector) {
            sum += item->key;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_InsertSortedColList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        col_list<Item> list;
        for (Item& item : items) {
            list.insert_sorted(&item, by_key);
        }
        benchmark::DoNotOptimize(list.first);
    }
}

void BM_InsertSortedStdList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        std::list<Item*> list;
        for (Item& item : items) {
            // upper_bound places an item after those with an equal key, keeping arrival order.
            // List iterators cannot jump, so although comparisons are few, reaching the position
            // still takes steps linear in the length.
            list.insert(std::upper_bound(list.begin(), list.end(), &item, key_less), &item);
        }
        benchmark::DoNotOptimize(list.front());
    }
}

void BM_InsertSortedColArray(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        col_array<Item> array;
        for (Item& item : items) {
            array.insert_sorted(&item, by_key);
        }
        benchmark::DoNotOptimize(array.items);
    }
}

void BM_InsertSortedStdVector(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    for (auto _ : state) {
        std::vector<Item*> vector;
        for (Item& item : items) {
            // Here the search does jump, needing about 12 comparisons near 4096 items; the larger
            // cost is shifting the pointers behind the insertion point.
            vector.insert(std::upper_bound(vector.begin(), vector.end(), &item, key_less), &item);
        }
        benchmark::DoNotOptimize(vector.data());
    }
}

// Sorting restores the unsorted order first, outside the timing.
void BM_SortColList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    col_list<Item> list;
    for (auto _ : state) {
        state.PauseTiming();
        // Without emptying first, the list would grow by N items per iteration and later sorts
        // would meet an already sorted run.
        list.clear();
        for (Item& item : items) {
            list.append(&item);
        }
        state.ResumeTiming();
        list.sort(by_key);
    }
}

void BM_SortStdList(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    std::list<Item*> list;
    for (auto _ : state) {
        state.PauseTiming();
        list.clear();
        for (Item& item : items) {
            list.push_back(&item);
        }
        state.ResumeTiming();
        // Sorts by relinking nodes and keeps equal keys in order.
        list.sort(key_less);
    }
}

void BM_SortColArray(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    col_array<Item> array;
    for (auto _ : state) {
        state.PauseTiming();
        array.clear();
        for (Item& item : items) {
            array.append(&item);
        }
        state.ResumeTiming();
        array.sort(by_key);
    }
}

void BM_SortStdVector(benchmark::State& state) {
    std::vector<Item> items = make_items(state);
    std::vector<Item*> vector;
    for (auto _ : state) {
        state.PauseTiming();
        // clear keeps the vector's capacity, so refills after the first do not reallocate.
        vector.clear();
        for (Item& item : items) {
            vector.push_back(&item);
        }
        state.ResumeTiming();
        // Unlike std::list::sort, this may reorder items with equal keys; nothing here depends on
        // their order.
        std::sort(vector.begin(), vector.end(), key_less);
    }
}

// Registered in groups of the same work, so the four containers' results appear next to each
// other.
BENCHMARK(BM_AppendColList)->Apply(sizes);
BENCHMARK(BM_AppendStdList)->Apply(sizes);
BENCHMARK(BM_AppendColArray)->Apply(sizes);
BENCHMARK(BM_AppendStdVector)->Apply(sizes);
BENCHMARK(BM_WalkColList)->Apply(sizes);
BENCHMARK(BM_WalkStdList)->Apply(sizes);
BENCHMARK(BM_WalkColArray)->Apply(sizes);
BENCHMARK(BM_WalkStdVector)->Apply(sizes);
BENCHMARK(BM_InsertSortedColList)->Apply(sizes);
BENCHMARK(BM_InsertSortedStdList)->Apply(sizes);
BENCHMARK(BM_InsertSortedColArray)->Apply(sizes);
BENCHMARK(BM_InsertSortedStdVector)->Apply(sizes);
BENCHMARK(BM_SortColList)->Apply(sizes);
BENCHMARK(BM_SortStdList)->Apply(sizes);
BENCHMARK(BM_SortColArray)->Apply(sizes);
BENCHMARK(BM_SortStdVector)->Apply(sizes);

}  // namespace

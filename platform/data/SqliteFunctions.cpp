/*
 * Gives SQLite an aggregate, LISTAGG_ORDERED, that joins the values of a group in the order of
 * given sort keys. SQLite calls listaggStep for each row, which only collects values and keys, and
 * listaggFinal at the end of the group, which sorts and joins them. Both reach the same State
 * through a pointer kept in SQLite's aggregate context. SQLite frees that pointer's memory but not
 * the State, so listaggFinal deletes it.
 */
#include "platform/data/SqliteFunctions_p.h"

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace r08::platform::data::detail {

namespace {

// A sort key as SQLite hands it over: NULL, a number or text.
struct Key {
    // compareKeys relies on 1 being less than 2 to put numbers before text.
    int kind = 0; // 0 NULL, 1 number, 2 text
    double number = 0;
    QByteArray text;
};

Key keyOf(sqlite3_value* v)
{
    Key k;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        k.kind = 1;
        k.number = sqlite3_value_double(v);
        break;
    default:
        k.kind = 2;
        // The bytes are copied because SQLite's pointer does not outlast the call, while the key
        // is needed until the group ends.
        k.text = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        break;
    }
    return k;
}

// Ascending: numbers before text; NULLs last, as Oracle orders them.
int compareKeys(const Key& a, const Key& b)
{
    if (a.kind == 0 || b.kind == 0)
        return a.kind == b.kind ? 0 : (a.kind == 0 ? 1 : -1);
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    return a.text < b.text ? -1 : (b.text < a.text ? 1 : 0);
}

struct Item {
    QByteArray value;
    std::vector<Key> keys;
};

struct State {
    std::vector<Item> items;
    std::vector<int> directions;
    QByteArray separator;
    bool separatorSet = false;
};

State** stateSlot(sqlite3_context* ctx, bool create)
{
    // SQLite zeroes the slot on first use and returns the same one for the rest of the group, so a
    // null *slot marks the first row. Asking for 0 bytes when no step ran gives a null slot.
    return static_cast<State**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(State*)) : 0));
}

// LISTAGG_ORDERED(value, separator, key1, direction1, key2, direction2, ...)
void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A value, a separator and whole pairs of key and direction make an even count. Two arguments
    // are enough: without keys the rows keep their order of arrival.
    if (argc < 2 || argc % 2 != 0) {
        sqlite3_result_error(ctx, "LISTAGG_ORDERED: wrong number of arguments", -1);
        return;
    }
    State** slot = stateSlot(ctx, true);
    if (!slot) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!*slot)
        *slot = new State;
    State& s = **slot;
    // The separator and directions come from the group's first row, even if its value is NULL;
    // those of later rows are ignored. A NULL separator joins with nothing between.
    if (!s.separatorSet) {
        s.separatorSet = true;
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
            s.separator = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                                     sqlite3_value_bytes(argv[1]));
        // Keys sit at 2, 4, ... and directions at 3, 5, ..., so directions[k] belongs to keys[k].
        // Zero or more means ascending.
        for (int i = 3; i < argc; i += 2)
            s.directions.push_back(sqlite3_value_int(argv[i]) < 0 ? -1 : 1);
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return; // NULLs are left out of the list
    Item item;
    item.value = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    for (int i = 2; i < argc; i += 2)
        item.keys.push_back(keyOf(argv[i]));
    s.items.push_back(std::move(item));
}

void listaggFinal(sqlite3_context* ctx)
{
    State** slot = stateSlot(ctx, false);
    State* s = slot ? *slot : nullptr;
    // There is no State when no row came, and no item when all values were NULL; both give NULL,
    // not an empty text.
    if (!s || s->items.empty()) {
        sqlite3_result_null(ctx);
        delete s;
        return;
    }
    // The stable sort keeps rows with equal keys in their order of arrival.
    std::stable_sort(s->items.begin(), s->items.end(), [&](const Item& a, const Item& b) {
        for (size_t k = 0; k < a.keys.size(); ++k) {
            const int c = compareKeys(a.keys[k], b.keys[k]);
            // The first key that differs decides. Comparing 3 with 5 gives -1; a descending key
            // turns it into 1, so 5 comes first. The same turn puts NULLs first in descending
            // order.
            if (c != 0)
                return (s->directions[k] < 0 ? -c : c) < 0;
        }
        return false;
    });
    QByteArray joined;
    for (size_t i = 0; i < s->items.size(); ++i) {
        if (i)
            joined += s->separator;
        joined += s->items[i].value;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, since `joined` is gone when this function
    // returns.
    sqlite3_result_text(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
    delete s;
}

} // namespace

void registerDialectFunctions(sqlite3* db)
{
    // The -1 accepts any number of arguments, which is why listaggStep checks the count. The
    // registration holds for this connection only.
    const int rc = sqlite3_create_function_v2(db, "LISTAGG_ORDERED", -1, SQLITE_UTF8, nullptr, nullptr,
                                              listaggStep, listaggFinal, nullptr);
    if (rc != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace r08::platform::data::detail

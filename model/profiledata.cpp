/*
 * Turns the profiler's rows into columns: each member of ProfileRow becomes one array across the
 * rows, and the eight arrays with their names become one record array. The column template gathers
 * a member's values, reals and longs wrap them in a Container, and profileRecordArray holds the
 * columns while the record array is built from them.
 */
#include "model/profiledata.h"

#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/record.h"

namespace qel {

namespace {

template <class T, class Field>
std::vector<T> column(const std::vector<ProfileRow>& rows, Field field) {
    std::vector<T> values;
    for (const ProfileRow& row : rows) values.push_back(row.*field);
    return values;
}

Container* wrap(QDC* qdc) { return Container::makeContainerWrapperFor(qdc); }

Container* reals(const std::vector<ProfileRow>& rows, double ProfileRow::*field) {
    const std::vector<double> v = column<double>(rows, field);
    return wrap(qdcCreateDouble1DArray(static_cast<std::int32_t>(v.size()), v.data()));
}

Container* longs(const std::vector<ProfileRow>& rows, std::int32_t ProfileRow::*field) {
    const std::vector<std::int32_t> v = column<std::int32_t>(rows, field);
    return wrap(qdcCreateLong1DArray(static_cast<std::int32_t>(v.size()), v.data()));
}

}  // namespace

Container* profileRecordArray(const std::vector<ProfileRow>& given) {
    // Built from a template row when there is none, then emptied: a record array
    // takes its fields from its elements.
    const std::vector<ProfileRow> rows = given.empty() ? std::vector<ProfileRow>(1) : given;
    // These pointers borrow the strings inside rows, so rows must stay alive and unchanged until
    // the string array has been made.
    std::vector<const char*> names;
    for (const ProfileRow& row : rows) names.push_back(row.name.c_str());
    Owned<Container> fields[] = {
        Owned<Container>(wrap(qdcCreateString1DArray(static_cast<std::int32_t>(names.size()), names.data()))),
        Owned<Container>(reals(rows, &ProfileRow::executions)),
        Owned<Container>(reals(rows, &ProfileRow::percentTime)),
        Owned<Container>(reals(rows, &ProfileRow::seconds)),
        Owned<Container>(longs(rows, &ProfileRow::objects)),
        Owned<Container>(longs(rows, &ProfileRow::allObjects)),
        Owned<Container>(longs(rows, &ProfileRow::crc)),
        Owned<Container>(longs(rows, &ProfileRow::id)),
    };
    // Position ties a column to its name: values[3] holds the seconds and fieldNames[3] is
    // "Time(sec)". A new column goes at the same place in both lists, and the three 8s here grow
    // with it.
    Container* values[8];
    for (int i = 0; i < 8; ++i) values[i] = fields[i].get();
    const char* fieldNames[] = {"Name", "# Executions", "% Time", "Time(sec)", "# Objects", "# Objects(all)", "crc", "id"};
    Owned<Record> array(Record::buildRecordArray(8, values, fieldNames));
    if (given.empty()) array->curNumElements(0);
    return array.release();
}

}  // namespace qel

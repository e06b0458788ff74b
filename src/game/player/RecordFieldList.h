#pragma once

#include <tuple>
#include <utility>

#include "game/player/RecordJson.h"

// Each player record lists its stored fields once, in stored order, as an X-macro
//   #define MY_RECORD_FIELDS(X) X(type, storedName, PropertyName, startValue) ...
// and these macros expand that one list into the data members (named as stored), the
// accessors (PropertyName() and SetPropertyName(value), no side effects) and the Fields() tuple
// that RecordJson reads and writes. Keeping one list means a field can never be declared but
// forgotten by the stored form, or stored in another order than declared.

#define TAVRIK_RECORD_MEMBER(Type, field, Property, start) Type field = start;

#define TAVRIK_RECORD_PROPERTY(Type, field, Property, start) \
    const Type& Property() const {                           \
        return field;                                        \
    }                                                        \
    void Set##Property(Type value) {                         \
        field = std::move(value);                            \
    }

#define TAVRIK_RECORD_FIELD(Type, field, Property, start) \
    , std::make_tuple(::tavrik::RecordField<Self, Type>{#field, &Self::field})

// The stored fields of `Record` as a tuple of RecordField, in list order.
#define TAVRIK_RECORD_FIELDS(Record, LIST)                               \
    static auto Fields() {                                               \
        using Self = Record;                                             \
        return std::tuple_cat(std::tuple<>() LIST(TAVRIK_RECORD_FIELD)); \
    }

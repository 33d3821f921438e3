// Alternative convertors: a field that holds one of several kinds of value,
// each part at a member's offset inside the field with its own convertor
// (parts may overlay each other). Typed text goes to the first alternative
// that accepts it. The selector form also keeps, in a 32-bit selector word,
// which alternative is in use. Their filter factories combine one inner
// factory per alternative.
#pragma once

#include "base/member.h"
#include "base/vector.h"
#include "values/convertor.h"
#include "values/filter.h"

IConvertor* altConvertor(vector<member> const& members,
                         vector<Reference<IConvertor>> const& convertors);
// Alternative i is in use when the selector word equals values[i];
// alternatives without a selector value are never chosen.
IConvertor* altConvertor(member const& selector, vector<member> const& members,
                         vector<Reference<IConvertor>> const& convertors,
                         vector<unsigned int> const& values);

// Inner factories may be null. A row whose value is of another alternative
// passes exactly the negative operators.
IFilterFactory* altFilterFactory(vector<member> const& members,
                                 vector<Reference<IConvertor>> const& convertors,
                                 vector<Reference<IFilterFactory>> const& factories);
IFilterFactory* altSelectFilterFactory(member const& selector,
                                       vector<Reference<IFilterFactory>> const& factories,
                                       vector<unsigned int> const& values);

// The filter factory of address-record fields (AddressRecord values): the
// typed text is read with the field's address convertor, each part it gives
// becomes one test, and with a message binding the filters carry a device
// query. Its value box offers the %-names and the @-names together.
#pragma once

#include "base/member.h"
#include "values/filter.h"

class IConvertor;

// The convertor reads AddressRecord values; the binding and both
// enumerations may be null.
IFilterFactory* addressFilterFactory(member const& field, IMessageBinding* binding,
                                     IConvertor* convertor, IEnum* percentNames, IEnum* atNames);

// The bit that marks values of the @-names among the joined choices.
const unsigned int AT_CHOICE = 0x80000000u;

// The %-names shown as "%name", then the @-names shown as "@name" with their
// values marked by AT_CHOICE. Its notifier forwards the changes of both.
IEnum* createAddressChoices(IEnum* percentNames, IEnum* atNames);

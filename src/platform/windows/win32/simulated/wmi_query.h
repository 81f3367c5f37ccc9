#pragma once
// The WQL the client sends, read well enough to answer it from tables:
//   select * from <Class> [where name like '<prefix>%']
// Keywords, the class and the property name are case-insensitive. The LIKE
// pattern compares without regard to case, % standing for any run of
// characters and _ for one (so 'trevo%' selects the names starting with
// "trevo"). Any other query (other clauses, [] sets) is not understood.

#include "platform/windows/win32/win32_api.h"

#include <optional>
#include <string>
#include <vector>

namespace win32::simulated {

struct WqlSelect {
    std::wstring className;
    std::optional<std::wstring> namePattern; // the LIKE pattern, when there is one
};

std::optional<WqlSelect> parseWql(const std::wstring &wql);

// The objects of `objects` the query selects, each reduced to the requested
// properties (matched case-insensitively, named as requested; a property an
// object lacks is left out).
std::vector<WmiRow> answerWql(const WqlSelect &query, const std::vector<WmiRow> &objects,
                              const std::vector<std::wstring> &properties);

} // namespace win32::simulated

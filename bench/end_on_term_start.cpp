// Linked into every benchmark: a benchmark stopped from outside ends at once,
// also once the database engine has taken SIGTERM over.
#include "foundation/end_on_term.h"

namespace {

[[maybe_unused]] const bool EndsOnTerm = (EndProcessOnTerm(), true);

} // namespace

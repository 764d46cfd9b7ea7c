// The one compiled copy of nlohmann::json's member functions (declared extern by
// include/nlohmann/json.hpp).
#include <nlohmann/json.hpp>

template class nlohmann::basic_json<>;

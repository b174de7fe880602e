// The chat servers the profile window offers: four realms, each a host name followed by its servers'
// numeric addresses.
#pragma once

#include <string>
#include <vector>

namespace quarvel {

// The server combo box's items in order; an empty item separates one realm from the next.
[[nodiscard]] std::vector<std::string> realmServerItems();

}  // namespace quarvel

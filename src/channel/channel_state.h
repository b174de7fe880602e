// What the channel handlers keep between events, beside the shared chat state.
#pragma once

#include <string>

namespace quarvel {

struct ChannelState {
    std::string DesignatedHeir;  // empty when nobody is designated
    std::string LastWhisperer;
    // The connection's product code in wire order, as stored by the first channel after logon; empty before.
    std::string Product;
};

}  // namespace quarvel

// Asynchronous IPv4 look-up on the name service.
#pragma once

#include <QObject>

#include "core/ports/host_lookup.h"

namespace quarvel {

class QtHostLookup : public QObject, public HostLookup {
  public:
    // Each look-up answers through a context object of its own, so cancelling one drops only its answer.
    [[nodiscard]] AsyncCall lookupIpv4(const std::string& host, Done done) override;
};

}  // namespace quarvel

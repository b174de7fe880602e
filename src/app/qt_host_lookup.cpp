#include "app/qt_host_lookup.h"

#include <QHostAddress>
#include <QHostInfo>

namespace quarvel {

void QtHostLookup::lookup(const std::string& host, Done done) {
    QHostInfo::lookupHost(
        QString::fromStdString(host), this, [done = std::move(done)](const QHostInfo& info) {
            for (const QHostAddress& address : info.addresses()) {
                bool ok = false;
                const quint32 v4 = address.toIPv4Address(&ok);
                if (!ok) continue;
                done(std::array<uint8_t, 4>{static_cast<uint8_t>(v4 >> 24), static_cast<uint8_t>(v4 >> 16),
                                            static_cast<uint8_t>(v4 >> 8), static_cast<uint8_t>(v4)});
                return;
            }
            done(std::nullopt);
        });
}

}  // namespace quarvel

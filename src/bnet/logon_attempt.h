// Everything one connection attempt reads, taken once when it starts: a profile or settings change while
// the logon runs takes effect at the next attempt.
#pragma once

#include <cstdint>
#include <string>

#include "core/bot_config.h"
#include "core/bot_settings.h"
#include "core/products.h"

namespace quarvel {

struct LogonAttempt {
    std::string username;
    std::string password;
    std::string cdkey;
    std::string expkey;
    std::string productCode;                    // as the profile holds it, wire order ("RATS")
    const Product* product = &kUnknownProduct;  // its row, or kUnknownProduct
    std::string server;
    std::string home;    // home channel
    bool spoof = false;  // the profile's 0 ms ping switch
    bool useBnls = true;
    std::string bnlsServer;
    std::string bnlsPassword;
    bool useProxy = false;
    std::string proxyHost;
    int32_t proxyPort = 0;  // as the settings hold it; out of range means the default port
    int32_t verByte = 0;    // the settings' version byte; 0 when not set

    [[nodiscard]] static LogonAttempt from(const BotConfig& config, const BotSettings& settings) {
        LogonAttempt a;
        a.username = config.username;
        a.password = config.password;
        a.cdkey = config.cdkey;
        a.expkey = config.expkey;
        a.productCode = config.product;
        a.product = &productOf(config.product);
        a.server = config.server;
        a.home = config.home;
        a.spoof = config.plug;
        a.useBnls = config.usebnls;
        a.bnlsServer = settings.BNLSServer;
        a.bnlsPassword = config.BNLSPassword;
        a.useProxy = settings.UseProxy;
        a.proxyHost = settings.Proxy;
        a.proxyPort = settings.ProxyPort;
        a.verByte = settings.VerByte;
        return a;
    }
};

}  // namespace quarvel

/*
 * Reduces an IP address's text to one spelling, and uses it to decide who a request comes from and
 * whether it came over HTTPS.
 */
#include "server/RequestOrigin.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace brindova::server {

std::optional<std::string> canonicalAddress(std::string_view text)
{
    // No IPv4 or IPv6 text is as long as INET6_ADDRSTRLEN.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
        return std::nullopt;
    const std::string terminated(text);
    char written[INET6_ADDRSTRLEN] = {};
    unsigned char binary[sizeof(in6_addr)] = {};
    // IPv4 is tried first; writing the parsed bytes back out gives one spelling per address, so
    // "0:0:0:0:0:0:0:1" comes back as "::1".
    for (const int family : {AF_INET, AF_INET6})
        if (::inet_pton(family, terminated.c_str(), binary) == 1 && ::inet_ntop(family, binary, written, sizeof written))
            return std::string(written);
    return std::nullopt;
}

RequestOrigin requestOrigin(std::string_view peer, const std::vector<std::string>& trustedProxies,
                            const ProxyHeaders& headers)
{
    RequestOrigin origin{canonicalAddress(peer).value_or(std::string(peer)), false};
    // Proxy headers count only when the peer, in canonical form, matches an entry of
    // trustedProxies exactly; otherwise overHttps stays false.
    if (std::find(trustedProxies.begin(), trustedProxies.end(), origin.address) == trustedProxies.end())
        return origin;
    // An X-Real-IP that is no address leaves the proxy's address in place.
    if (const std::optional<std::string> client = canonicalAddress(headers.realIp))
        origin.address = *client;
    // Compared in lower case, so "HTTPS" counts as well.
    std::string scheme = headers.forwardedProto;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    origin.overHttps = scheme == "https";
    return origin;
}

} // namespace brindova::server

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindova::server {

// Where a request came from and how, as far as the server may believe it. Behind a proxy every
// connection comes from the proxy, which names the client in X-Real-IP and the scheme in
// X-Forwarded-Proto. Only a proxy the server was told to trust may say so: from anyone else those
// headers would let a client pass for other addresses (around the opening limit per address) or
// for HTTPS.
struct RequestOrigin {
    std::string address; // the client's address, in canonical text
    bool overHttps = false;

    bool operator==(const RequestOrigin&) const = default;
};

// The proxy's two headers as the request carried them; empty when absent.
struct ProxyHeaders {
    std::string realIp;         // X-Real-IP
    std::string forwardedProto; // X-Forwarded-Proto
};

// An IPv4 or IPv6 address in canonical text ("::1" for "0:0::1"), or none for anything else.
std::optional<std::string> canonicalAddress(std::string_view text);

// The peer's own address over plain HTTP, unless the peer is one of `trustedProxies` (canonical
// addresses, exact): then the address X-Real-IP names, and HTTPS when X-Forwarded-Proto is
// "https". A trusted proxy's X-Real-IP that is no address leaves the proxy's own, so that the
// opening limit still counts the request somewhere.
RequestOrigin requestOrigin(std::string_view peer, const std::vector<std::string>& trustedProxies,
                            const ProxyHeaders& headers);

} // namespace brindova::server

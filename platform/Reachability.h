#pragma once

namespace lantu {

// Whether the network can be reached. Production asks QNetworkInformation; where no backend can
// tell, the answer is "reachable", so a request is tried and fails on its own rather than never being made.
class Reachability
{
public:
    virtual ~Reachability() = default;
    virtual bool isReachable() const;

    static Reachability* instance();
    static void setInstance(Reachability* reachability);
};

} // namespace lantu

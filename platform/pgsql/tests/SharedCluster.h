#pragma once
#include "platform/pgsql/TestCluster.h"

namespace pgsql {

// One cluster per test process, started on first use and stopped at exit.
inline TestCluster& SharedCluster() {
    static TestCluster cluster;
    return cluster;
}

}  // namespace pgsql

/*
 * Builds one shared cluster on the first call and exports PGPASSFILE only if it stands; later
 * calls return the same object.
 */
#include "tests/postgres/pg_board_fixture.h"

#include <cstdlib>
#include <memory>

namespace korvand::board_test {

pg_test::PostgresCluster& SharedCluster() {
  static const std::unique_ptr<pg_test::PostgresCluster> cluster = [] {
    auto made = std::make_unique<pg_test::PostgresCluster>();
    if (made->ok())
      setenv("PGPASSFILE", made->passfile().c_str(), 1);
    return made;
  }();
  return *cluster;
}

}  // namespace korvand::board_test

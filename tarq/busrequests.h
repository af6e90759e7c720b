#pragma once

// The bus status requests that a GPIB interface answers, a board's and a map unit's alike.

namespace qel::tq {

enum BusRequest { requestSrq = 2, requestListener = 3, requestSystemController = 4, requestController = 5, requestAddress = 8 };

}  // namespace qel::tq

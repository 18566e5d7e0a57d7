/*
 * Answers GET api/region with a region list read from the shared state per request, so later
 * changes show up; the constructor's flag picks which list.
 */
#include "RegionsService.h"

#include "StandinState.h"

RegionsService::RegionsService(StandinState &state, bool test) : m_router(state)
{
    m_router.add({"GET",
                  QStringLiteral("api/region"),
                  QStringLiteral("05"),
                  false,
                  [&state, test](const Router::Context &) {
                      return HttpResponse::json(
                          200, QJsonObject{{QStringLiteral("regions"), test ? state.testRegions : state.productionRegions}});
                  },
                  {}});
}

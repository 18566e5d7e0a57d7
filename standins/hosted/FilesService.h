#pragma once

#include "HostedService.h"

struct StandinState;

// The host of software-update files and their detached signatures.
class FilesService : public HostedService {
public:
    explicit FilesService(StandinState &state) : m_state(state) {}
    HttpResponse handle(const HttpRequest &request) override;

private:
    StandinState &m_state;
};

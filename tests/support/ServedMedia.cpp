/*
 * Makes the test videos, then serves their folder; only a server that fails to start counts as a
 * test failure.
 */
#include "support/ServedMedia.h"

#include "support/TestMedia.h"

#include <gtest/gtest.h>

bool ServedMedia::Start()
{
    folder = testmedia::Folder();
    if (folder.isEmpty())
        return false;
    server = std::make_unique<LocalHttpServer>(folder);
    if (server->Start())
        return true;
    ADD_FAILURE() << "the test video server did not start";
    return false;
}

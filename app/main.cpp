// main.cpp: the program entry.
#include "app/startup.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    return app::RunMorvanta(application);
}

/*
 * Hands the arguments to vezed::qMain and exits with its result.
 */
#include "vezed/app/Startup.h"

int main(int argc, char **argv)
{
    return vezed::qMain(argc, argv);
}

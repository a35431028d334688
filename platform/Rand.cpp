/*
 * Routes Rand() through a replaceable function pointer; setting null brings back the default, one
 * shared Rand15 with its default seed.
 */
#include "platform/Rand.h"

namespace plat
{

namespace
{

int RuntimeRand()
{
    static Rand15 generator;
    return generator.Next();
}

RandSource g_source = &RuntimeRand;

} // namespace

int Rand()
{
    return g_source();
}

RandSource SetRandSource(RandSource source)
{
    const RandSource previous = g_source;
    g_source = source ? source : &RuntimeRand;
    return previous;
}

} // namespace plat

// A library that tests copy into bundle folders of their own and load, so that the
// platform finds those bundles among the loaded libraries.
extern "C" __attribute__((visibility("default"))) int orbix_test_bundle_marker()
{
    return 1;
}

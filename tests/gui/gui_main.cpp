// The GUI tests' main: the toolkit in test mode (warnings are fatal), except
// when the tests are only being listed.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) gtk_test_init(&argc, &argv, nullptr);
    return RUN_ALL_TESTS();
}

/** The product version, read at build time from the project() line of the top CMakeLists.txt. */
declare const __APP_VERSION__: string;

/** The product version, from the project line of the top CMakeLists.txt (vite.config.ts). */
declare const __APP_VERSION__: string;

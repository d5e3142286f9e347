declare module 'commonmark-spec' {
  const spec: {
    /** The whole specification text (itself a Markdown document). */
    text: string;
    /** Its examples; tabs are shown as "→". */
    tests: { markdown: string; html: string; section: string; number: number }[];
  };
  export default spec;
}

import type { MermaidConfig } from 'mermaid';
import type { Theme } from '../store';

export type MermaidLibrary = (typeof import('mermaid'))['default'];

// Page-wide for the page's life: the library is loaded once, and a failed load stays failed.
let mermaidModulePromise: Promise<MermaidLibrary> | null = null;
let mermaidInitializedTheme: Theme = 'light';

// Keys a diagram's own `%%{init}%%` directive may not change. The library's list, plus its
// sanitizer settings, which would otherwise let a document loosen the cleaning of labels.
const SECURE_KEYS = [
  'secure',
  'securityLevel',
  'startOnLoad',
  'maxTextSize',
  'suppressErrorRendering',
  'maxEdges',
  'dompurifyConfig',
];

function mermaidOptions(theme: Theme): MermaidConfig {
  return {
    startOnLoad: false,
    theme: theme === 'dark' ? 'dark' : 'default',
    securityLevel: 'strict',
    fontFamily: 'inherit',
    secure: SECURE_KEYS,
    // A diagram that cannot be drawn becomes an error block; the library would also leave
    // its own error drawing behind in the page's body.
    suppressErrorRendering: true,
  };
}

/** The diagram library, loaded on first use and initialised for `theme`. */
export async function loadMermaid(theme: Theme): Promise<MermaidLibrary> {
  if (mermaidModulePromise === null) {
    mermaidModulePromise = import('mermaid').then(({ default: mermaid }) => {
      mermaid.initialize(mermaidOptions(theme));
      mermaidInitializedTheme = theme;
      return mermaid;
    });
  }
  const mermaid = await mermaidModulePromise;
  if (theme !== mermaidInitializedTheme) {
    mermaid.initialize(mermaidOptions(theme));
    mermaidInitializedTheme = theme;
  }
  return mermaid;
}

import { describe, expect, it } from 'vitest';
import {
  aboutButtonLabel,
  isClickable,
  promptButtonLabel,
  type ActionStatus,
} from './defaultAppAction';

describe('the default-app button by status', () => {
  const rows: [ActionStatus, string, string, string, boolean][] = [
    // status, About box elsewhere, About box on Linux, prompt, clickable
    [
      'idle',
      'Open Default Apps settings',
      'Set Quillmere as default .md handler',
      'Set as default',
      true,
    ],
    ['working', 'Working…', 'Working…', 'Working…', false],
    ['ok', 'Set as default ✓', 'Set as default ✓', 'Done ✓', false],
    [
      'err',
      'Open Default Apps settings',
      'Set Quillmere as default .md handler',
      'Set as default',
      true,
    ],
  ];

  it.each(rows)('%s', (status, elsewhere, linux, prompt, clickable) => {
    expect(aboutButtonLabel(status, false)).toBe(elsewhere);
    expect(aboutButtonLabel(status, true)).toBe(linux);
    expect(promptButtonLabel(status)).toBe(prompt);
    expect(isClickable(status)).toBe(clickable);
  });
});

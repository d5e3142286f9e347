import { useState } from 'react';
import { NativeCommands } from '../host';

/** Where one dialog's default-app registration stands. */
export type ActionStatus = 'idle' | 'working' | 'ok' | 'err';

// Fixed once at load; it only picks the About box's label.
export const isLinuxPlatform =
  typeof navigator !== 'undefined' && /Linux/i.test(navigator.userAgent);

export function aboutButtonLabel(status: ActionStatus, linux = isLinuxPlatform): string {
  if (status === 'working') return 'Working…';
  if (status === 'ok') return 'Set as default ✓';
  return linux ? 'Set Quillmere as default .md handler' : 'Open Default Apps settings';
}

export function promptButtonLabel(status: ActionStatus): string {
  if (status === 'working') return 'Working…';
  if (status === 'ok') return 'Done ✓';
  return 'Set as default';
}

/** A running or finished registration keeps its button from starting another. */
export const isClickable = (status: ActionStatus) => status === 'idle' || status === 'err';

/**
 * One dialog's registration: its status, the failure text of the last attempt, and the click
 * handler. `onSuccess` runs after the status has become "ok".
 */
export function useDefaultAppAction(onSuccess?: () => void) {
  const [status, setStatus] = useState<ActionStatus>('idle');
  const [errorText, setErrorText] = useState<string | null>(null);

  const handleSetDefault = async () => {
    setStatus('working');
    try {
      await NativeCommands.openDefaultAppsSettings();
      setStatus('ok');
      onSuccess?.();
    } catch (error) {
      setStatus('err');
      setErrorText(String(error));
    }
  };

  return { status, errorText, handleSetDefault };
}

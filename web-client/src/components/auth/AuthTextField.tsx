import { useId, type InputHTMLAttributes } from 'react';
import { Input } from 'src/tessel';

interface AuthTextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange'> {
  label: string;
  error: string | false;
  onChange: (value: string) => void;
}

/** A labelled input with its message below; the message is announced to assistive technology. */
export function AuthTextField({ label, error, onChange, ...rest }: AuthTextFieldProps) {
  const id = useId();
  const errorId = `${id}-error`;
  return (
    <div className="qv-auth__field">
      <label htmlFor={id}>{label}</label>
      <Input
        id={id}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? errorId : undefined}
        onChange={(event) => onChange(event.target.value)}
        {...rest}
      />
      {error && (
        <p id={errorId} className="qv-auth__error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

export function FormError({ message }: { message: string | null | false }) {
  if (!message) return null;
  return (
    <p className="qv-auth__error" role="alert" data-testid="form-error">
      {message}
    </p>
  );
}

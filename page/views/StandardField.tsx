import SearchIcon from '@mui/icons-material/Search';
import FormControl from '@mui/material/FormControl';
import IconButton from '@mui/material/IconButton';
import Input from '@mui/material/Input';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';
import type { SxProps, Theme } from '@mui/material/styles';
import { useId, type InputHTMLAttributes } from 'react';

interface StandardFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'size'> {
  label: string;
  /** Id given to the label, for elements that are named by it. */
  labelId?: string;
  /** Called by the magnifier button at the field's end. */
  onSearchClick: () => void;
  fullWidth?: boolean;
  sx?: SxProps<Theme>;
}

/**
 * A text field in the kit's "standard" look (a label that floats up on focus or when filled, an
 * underline in the theme's colours) with a magnifier button at its end. Built from the kit's
 * input parts, which also focus the input on a click anywhere in the field.
 */
export function StandardField({
  label,
  labelId,
  onSearchClick,
  fullWidth,
  sx,
  value,
  defaultValue,
  onChange,
  onFocus,
  onBlur,
  ...input
}: StandardFieldProps) {
  const id = useId();
  return (
    <FormControl variant="standard" fullWidth={fullWidth} sx={sx}>
      <InputLabel htmlFor={id} id={labelId}>
        {label}
      </InputLabel>
      <Input
        id={id}
        value={value}
        defaultValue={defaultValue}
        onChange={onChange}
        onFocus={onFocus}
        onBlur={onBlur}
        slotProps={{ input }}
        endAdornment={
          <InputAdornment position="end">
            <IconButton aria-label="search" type="button" onClick={onSearchClick}>
              <SearchIcon />
            </IconButton>
          </InputAdornment>
        }
      />
    </FormControl>
  );
}
